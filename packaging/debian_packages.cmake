# The Debian packages: cpack -G DEB in the build folder makes one package of each install
# component, the way Debian splits a program from its data and its heavier extras:
#   lettrino          (program)  the launcher, the program and its player, the man page, the
#                                desktop entry, the metainfo and the icons
#   lettrino-data     (data)     the letter sets: the same bytes on every architecture, so
#                                Architecture: all, shipped once rather than per architecture
#   lettrino-parents  (parents)  lettrino-convert and the parents' corner, with libvips and
#                                the rest of the image and sound libraries they need
# lettrino depends on lettrino-data, lettrino-parents on lettrino, each of the same version.
# lettrino only suggests lettrino-parents: apt installs recommended packages by default,
# which would bring libvips and its many loaders back onto every child's computer.
set(CPACK_PACKAGE_NAME lettrino)
set(CPACK_PACKAGE_VENDOR "Lettrino developers")
# The project's own address, on the domain of its home (io.github.lettrino, the metainfo's id).
set(CPACK_PACKAGE_CONTACT "Lettrino developers <lettrino@lettrino.github.io>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A learning program for children, installed in /usr/bin: Debian's "education" section.
# (Section "games" would ask for /usr/games, which is not on every PATH, root's and sudo's
# among them; the package keeps the same layout as an install from source.)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The Debian revision: the changelog's first entry names this version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The run-time libraries (SDL2 among them) are read from each package's binaries by
# dpkg-shlibdeps, so lettrino's Depends name only what the program and its player link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed binaries without their debugging sections, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# One package per component. Every component is packaged (CPACK_COMPONENTS_ALL is left to
# CPack), so a file installed to a component of another name shows up as a package of its
# own instead of being left out silently.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_PROGRAM_DEPENDS data)
set(CPACK_COMPONENT_PARENTS_DEPENDS program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME lettrino)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME lettrino-data)
set(CPACK_DEBIAN_PARENTS_PACKAGE_NAME lettrino-parents)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS lettrino-parents)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
# All three come from one source, as the shared copyright file and changelog say.
set(CPACK_DEBIAN_DATA_PACKAGE_SOURCE lettrino)
set(CPACK_DEBIAN_PARENTS_PACKAGE_SOURCE lettrino)

# Each description's first line is the package's own summary (CPack adds no shared one
# while CPACK_PACKAGE_DESCRIPTION_SUMMARY is left unset).
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "Learn the letters A to Z with pictures and sounds
A letter-learning program for young children, driven with the mouse.
A parade shows and speaks all 26 letters; then a click on any letter of the
board shows a ring of that letter, speaks it, and shows and speaks a word that
begins with it.
.
A family's own pictures and voices take the place of the shipped ones; the
tools that make them from ordinary photos and recordings are in the package
lettrino-parents.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "Letter sets for the Lettrino letter-learning program
The icons, pictures and sounds of Lettrino's letter sets, American and British
English: for each letter of the alphabet its icon, its spoken name, and the
picture and spoken word of a word that begins with it.")
set(CPACK_DEBIAN_PARENTS_DESCRIPTION "Parents' tools for Lettrino: a family's own pictures and voices
lettrino-convert makes Lettrino's icons, pictures and sounds from ordinary
photos and recordings (or records from the microphone) and puts them in the
user's letters folder, where they take the place of the shipped files. The
parents' corner, started with \"lettrino --parents\", does the same on a screen
that shows each file as the child will see it.
.
These tools are kept out of the lettrino package because the image libraries
they read photos with are many times the size of the program itself.")
include(CPack)
