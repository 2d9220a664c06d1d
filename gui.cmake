# The Qt layers: velanta_platform (stand-ins for the component library) and the program.
# Included from the top-level CMakeLists.txt when VELANTA_BUILD_GUI is on.

add_library(velanta_platform STATIC
  platform/Cp1251.cpp
)
set_target_properties(velanta_platform PROPERTIES AUTOMOC ON)
target_include_directories(velanta_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velanta_platform PUBLIC velanta_core Qt6::Widgets)
