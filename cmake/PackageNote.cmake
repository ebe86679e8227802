# Stamps every executable and shared library of the project with the freedesktop package
# metadata note (ELF section .note.package, owner "FDO"), which carries the product version.
# The support library reads the version back from it when it checks the program folder.
#
# GNU ld 2.39 and later write the note from --package-metadata. -Xlinker passes the JSON as
# one argument (-Wl, would split it at its commas).

include(CheckLinkerFlag)

set(DNMC_PACKAGE_METADATA
    "{\"type\":\"generic\",\"name\":\"dunmarrow\",\"version\":\"${PROJECT_VERSION}\"}")

check_linker_flag(CXX "LINKER:--package-metadata={}" DNMC_LINKER_HAS_PACKAGE_METADATA)
if(DNMC_LINKER_HAS_PACKAGE_METADATA)
    add_link_options("SHELL:-Xlinker '--package-metadata=${DNMC_PACKAGE_METADATA}'")
else()
    message(WARNING "The linker cannot write the package note (--package-metadata); "
                    "the program's files will carry no version.")
endif()
