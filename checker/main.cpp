#include "checker/driver.h"
#include "checker/run_preparation.h"

int main(int argc, char* argv[]) { return runChecker(argc, argv, &prepareRun); }
