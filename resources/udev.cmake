# The udev rule that gives the logged-in user access to the USB link adapter. udev reads rules from
# /usr/lib/udev/rules.d (packages, prefix /usr) and /etc/udev/rules.d (local installs).
set(TORVIK_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule is installed: relative to the prefix, or absolute (/etc/udev/rules.d)")
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/udev/70-torvik-adapter.rules
        DESTINATION ${TORVIK_UDEV_RULES_DIR})
