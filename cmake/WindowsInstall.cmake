# What the Windows installer takes (scripts/windows): the programs, in one
# folder with the DLLs and Qt's plugins that scripts/windows collects.
install(TARGETS storewine storewinectl RUNTIME DESTINATION .)
