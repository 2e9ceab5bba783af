// The native method the host activity declares as `static native void scaleView(float)`. The
// build derives the exported name from the host class path (ROWSHIFT_SCALEVIEW_SYMBOL).

#include <jni.h>

#include "game/host/view_factor.h"

extern "C" JNIEXPORT void JNICALL ROWSHIFT_SCALEVIEW_SYMBOL(JNIEnv* /*env*/, jclass /*host*/,
                                                            jfloat height) {
    rs::game::scaleView(height);
}
