// Precompiled for the test programs: GoogleTest and GoogleMock.
#pragma once

#include "Std.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
