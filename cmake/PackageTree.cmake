# Read by CPack as it builds a package: the package's own libraries for
# dpkg-shlibdeps, in the tree being packed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CPACK_TEMPORARY_DIRECTORY}/usr/lib/diskora")
