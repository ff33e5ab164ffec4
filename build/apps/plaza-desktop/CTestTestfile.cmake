# CMake generated Testfile for 
# Source directory: /work/main/apps/plaza-desktop
# Build directory: /work/main/build/apps/plaza-desktop
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
