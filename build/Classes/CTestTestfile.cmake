# CMake generated Testfile for 
# Source directory: /work/main/Classes
# Build directory: /work/main/build/Classes
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
