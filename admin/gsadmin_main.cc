#include "admin/command.h"

int main(int argc, char** argv) {
  using namespace grimstay;
  SystemFileSystem files;
  SystemClock clock;
  Random random;
  DescriptorOut out(1);
  DescriptorOut errors(2);
  AdminServices services{files, clock, random, out, errors};
  const int status = rungsadmin(argc, argv, services);
  // Output that could not be written (a closed pipe, a full disk) is no success.
  return status == kexitok && out.failed() ? kexitfailed : status;
}
