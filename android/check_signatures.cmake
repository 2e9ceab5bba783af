# Checks with javap that the built host class has the bridge's methods with their JNI signatures.
# Run as: cmake -DJAVAP=... -DCLASSES=<dir> -DCLASS=<binary name> -P check_signatures.cmake
foreach(var JAVAP CLASSES CLASS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

execute_process(COMMAND "${JAVAP}" -s -cp "${CLASSES}" "${CLASS}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "javap failed (${rc}): ${errors}")
endif()

# method, Java declaration, JNI descriptor
set(expected
    "isInterstitialAvailable|public static boolean isInterstitialAvailable()|()Z"
    "showInterstitial|public static void showInterstitial()|()V"
    "bannerEnabled|public static void bannerEnabled()|()V"
    "HideBanner|public static void HideBanner()|()V"
    "SaveImageAndroidJNI|public static void SaveImageAndroidJNI(boolean)|(Z)V"
    "shareGame|public static void shareGame(boolean)|(Z)V"
    "OpenMoreGame|public static void OpenMoreGame()|()V"
    "openRateGame|public static void openRateGame()|()V"
    "BackButtonClicked|public static void BackButtonClicked()|()V"
    "scaleView|public static native void scaleView(float)|(F)V")

set(failures 0)
foreach(entry IN LISTS expected)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 declaration)
    list(GET fields 2 descriptor)
    string(FIND "${listing}" "  ${declaration};\n    descriptor: ${descriptor}\n" at)
    if(at EQUAL -1)
        message(SEND_ERROR "${CLASS}: missing '${declaration}' with descriptor ${descriptor}")
        math(EXPR failures "${failures} + 1")
    else()
        message(STATUS "ok ${name} ${descriptor}")
    endif()
    # A second method of the same name would make the host's answer ambiguous to read.
    string(REGEX MATCHALL " ${name}\\(" uses "${listing}")
    list(LENGTH uses count)
    if(NOT count EQUAL 1)
        message(SEND_ERROR "${CLASS}: ${count} methods named ${name}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} signature check(s) failed:\n${listing}")
endif()
