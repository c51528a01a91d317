#pragma once
#include "alpha/Alpha.h"
#include "extra/Extra.h"
