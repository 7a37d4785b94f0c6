/*
 * Sends two requests to the host through CallHostVoid, which drops them when it cannot be reached.
 */
#include "state/Commons.h"

void Commons::goKakao(const std::string& text) {
    CallHostVoid("goKakao", "(Ljava/lang/String;)V", {text});
}

void Commons::ShowSystemLoadingUI() {
    CallHostVoid("showLoading", "()V", {});
}
