#pragma once
#include "game/content/LevelObjectContainer.h"
