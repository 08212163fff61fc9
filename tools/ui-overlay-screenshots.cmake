# Screenshots of the preset bar's menu and store mode and of the guide, in both skins
# (run under xvfb-run on a machine without a display):
#   cmake --build build --target OrvaneOverlayScreenshots && xvfb-run -a build/OrvaneOverlayScreenshots out/screenshots
# Included after skins.cmake, whose generated skins it reads.

add_executable(OrvaneOverlayScreenshots "${CMAKE_CURRENT_SOURCE_DIR}/tools/OverlayScreenshots.cpp")
orvane_use_shared_code(OrvaneOverlayScreenshots)
target_compile_definitions(OrvaneOverlayScreenshots PRIVATE
    ORVANE_GENERATED_SKINS_DIR="${ORVANE_GENERATED_SKINS_DIR}"
    ORVANE_GUIDE_TEXT="${CMAKE_CURRENT_SOURCE_DIR}/resources/configs/guide_text.txt")
add_dependencies(OrvaneOverlayScreenshots OrvaneSkins)
