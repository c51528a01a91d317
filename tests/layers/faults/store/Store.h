#pragma once
#include "tools/Tools.h"
