/*
 * Holds a reference on its request, so the request outlives the response; a null request is
 * accepted.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace plat {

HttpResponse::HttpResponse(HttpRequest* request) : m_request(request) {
    if (m_request) m_request->retain();
}

HttpResponse::~HttpResponse() {
    if (m_request) m_request->release();
}

}  // namespace plat
