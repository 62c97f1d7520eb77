// Registers the online screens with the scene stack under their scene names.
#pragma once

// Also connects the result screens' calls (rankings, the global placing, the challenge post).
void RegisterOnlineScenes();
// Only the result screens' calls (hooks set by another part stay).
void ConnectResultServices();
