#pragma once
#include "game/player/PlayerControlUI.h"
