/*
 * Runs the door on the system's files and exits with rundoor's status.
 */
#include "door/door.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  grimstay::SystemFileSystem files;
  return grimstay::rundoor(argc, argv, files);
}
