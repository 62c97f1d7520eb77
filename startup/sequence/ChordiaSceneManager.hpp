// The first scene's manager: on the first scene load it opens the splash screen, behind which
// the start-up runs.
#pragma once

#include "host/core/Component.hpp"

class ChordiaSceneManager : public host::Component {
 public:
  void Start() override;
  bool opened() const { return opened_; }

 private:
  bool opened_ = false;
};
