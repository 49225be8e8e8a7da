#include "checker/driver.h"
#include "checker/run_preparation.h"

// WMI is the system's own here: nothing stands in for it.
int main(int argc, char* argv[]) { return runChecker(argc, argv, &prepareRun); }
