/*
 * Holds a reference on the completion target, taken when the callback is set and dropped with the
 * request.
 */
#include "engine/network/HttpRequest.h"

namespace plat {

HttpRequest::~HttpRequest() {
    if (m_target) m_target->release();
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    assignRetained(m_target, target);
    m_selector = selector;
}

}  // namespace plat
