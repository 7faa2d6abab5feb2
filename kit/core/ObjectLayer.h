// The kit's object layer in one include: structs, value types, targets and devices.
#pragma once

#include "kit/core/Device.h"
#include "kit/core/Struct.h"
#include "kit/core/Values.h"
