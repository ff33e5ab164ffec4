/*
 * Runs an httplib server on its own thread so that client code can be tested against real sockets.
 * The constructor registers the handlers, binds, starts the thread and waits until the server
 * runs, so a caller can use url() at once when port() is positive. With TLS it first builds a
 * certificate in memory. The handler of /hold and release() share a flag under a mutex, and the
 * destructor releases, stops and joins in that order.
 */
#pragma once
// A local HTTP(S) server for the fetch tests, on 127.0.0.1 and a free port, with a few
// fixed documents, and a self-signed certificate made at test time with libcrypto.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httptest {

// A key and a certificate for 127.0.0.1 that no authority signed.
struct SelfSignedCertificate {
    // An early return or a failed signature leaves signedOk false, which certificateOk() passes on
    // to the test.
    SelfSignedCertificate() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (key == nullptr || cert == nullptr) return;
        // The stored value 2 means X.509 version 3, the version that allows extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour before now to an hour after.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This name belongs to the certificate and is not freed separately.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        // The name matches: only the missing trust makes the check fail.
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            // The certificate takes a copy of the extension, so the original is freed here.
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes last because the signature covers the fields set above.
        signedOk = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    ~SelfSignedCertificate() {
        // Both free functions accept null, so a half-built object can be destroyed.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    bool signedOk = false;
};

// Documents: /text "hello"; /missing 404; /redirect 302 to /text; /moved 301 to /zeros;
// /zeros six bytes with zero bytes among them; /loop redirects to itself; /file redirects to
// a file: URL; /post echoes the form body; /hold waits until release() (or 10 s);
// /mebibyte is mebibyte().
class LocalHttpServer {
public:
    // The length is given because the zero bytes would otherwise end the string after "a".
    static std::string zeros() { return std::string("a\0b\0\0c", 6); }
    static std::string mebibyte() {
        std::string bytes(1u << 20, '\0');
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 256 is 1792 + 1, which truncates to 1. Misplaced blocks therefore show up.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        return bytes;
    }

    explicit LocalHttpServer(bool tls = false) {
        if (tls) {
            m_certificate = std::make_unique<SelfSignedCertificate>();
            m_server = std::make_unique<httplib::SSLServer>(m_certificate->cert, m_certificate->key);
        } else {
            m_server = std::make_unique<httplib::Server>();
        }
        httplib::Server& s = *m_server;
        s.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("not here", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text", 302); });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/zeros", 301); });
        s.Get("/zeros", [](const httplib::Request&, httplib::Response& r) { r.set_content(zeros(), "text/plain"); });
        s.Get("/mebibyte", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(mebibyte(), "application/octet-stream");
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop", 302); });
        s.Get("/file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname", 302); });
        s.Post("/post", [](const httplib::Request& q, httplib::Response& r) { r.set_content(q.body, "text/plain"); });
        s.Get("/hold", [this](const httplib::Request&, httplib::Response& r) {
            std::unique_lock<std::mutex> lock(m_holdMutex);
            // The predicate covers a release that came before the wait, as well as spurious
            // wake-ups.
            m_holdWake.wait_for(lock, std::chrono::seconds(10), [this] { return m_bReleased; });
            r.set_content("held", "text/plain");
        });
        // Binding happens on the caller's thread, so the port is known before listening starts. On
        // failure it is not positive, and no thread is started.
        m_nPort = s.bind_to_any_port("127.0.0.1");
        if (m_nPort > 0) m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (m_nPort > 0 && !m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        // A handler still waiting in /hold would delay the join, so it is woken first. The join
        // must finish before the members that the thread uses are destroyed.
        release();
        m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }

    void release() {
        {
            // Setting the flag under the mutex keeps a waiter from missing the wake-up between its
            // check and its sleep.
            std::lock_guard<std::mutex> lock(m_holdMutex);
            m_bReleased = true;
        }
        m_holdWake.notify_all();
    }

    int port() const { return m_nPort; }
    // Also true for a plain HTTP server, which has no certificate.
    bool certificateOk() const { return !m_certificate || m_certificate->signedOk; }
    std::string url(const std::string& path) const {
        return std::string(m_certificate ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) + path;
    }

private:
    // Declared before the server, so it is destroyed after the server that was given its pointers.
    std::unique_ptr<SelfSignedCertificate> m_certificate;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_nPort = -1;
    std::mutex m_holdMutex;
    std::condition_variable m_holdWake;
    bool m_bReleased = false;
};

}  // namespace httptest
