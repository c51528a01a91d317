#pragma once
#include "base/Base.h"
#include "store/Store.h"
