#pragma once

// One QApplication for every test of the executable, and readable failures.

#include "GuiTestEnvironment.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
