#include "Store.h"
#include "../top/Top.h"
