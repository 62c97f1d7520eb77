# Warnings on everywhere; errors in CI (CI=true) or when asked.
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  set(tiles_werror_default ON)
else()
  set(tiles_werror_default OFF)
endif()
option(TILES_WERROR "Treat warnings as errors" ${tiles_werror_default})

function(tiles_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local)
  if(TILES_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
