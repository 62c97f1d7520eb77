// Registers the online screens with the scene stack under their scene names.
#pragma once

void RegisterOnlineScenes();
