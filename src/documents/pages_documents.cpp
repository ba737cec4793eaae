/*
 * Fills the page registry with one factory per document screen, so that other code can open a
 * screen by name without including its header. A factory reads its arguments from the map it is
 * given and returns a new widget on each call.
 */
#include "documents/pages_documents.h"

#include "documents/calliva_screen.h"
#include "documents/custom_web_view.h"
#include "documents/image_crop_screen.h"
#include "documents/lire_pdf.h"
#include "documents/mes_fichiers.h"
#include "documents/my_in_app_web_view.h"
#include "documents/scanner_screen.h"
#include "documents/webcam_capture_screen.h"
#include "ui/navigateur.h"

// The names are the contract with the callers: PhotoPickerAvatar::pickWebcam(), for one, pushes
// "WebcamCaptureScreen". A missing argument reaches the screen as an empty string, which
// MyInAppWebView answers with its error page.
void enregistrerPagesDocuments() {
  Pages::enregistrer(QStringLiteral("LirePDF"), [](const QVariantMap& a) {
    return new LirePDF(a.value(QStringLiteral("chemin")).toString());
  });
  Pages::enregistrer(QStringLiteral("MesFichiers"), [](const QVariantMap&) { return new MesFichiers; });
  Pages::enregistrer(QStringLiteral("CustomWebView"), [](const QVariantMap& a) {
    return new CustomWebView(a.value(QStringLiteral("url")).toString());
  });
  Pages::enregistrer(QStringLiteral("MyInAppWebView"), [](const QVariantMap& a) {
    return new MyInAppWebView(a.value(QStringLiteral("url")).toString());
  });
  Pages::enregistrer(QStringLiteral("ScannerScreen"), [](const QVariantMap&) { return new ScannerScreen; });
  Pages::enregistrer(QStringLiteral("WebcamCaptureScreen"),
                     [](const QVariantMap&) { return new WebcamCaptureScreen; });
  Pages::enregistrer(QStringLiteral("ImageCropScreen"), [](const QVariantMap& a) {
    return new ImageCropScreen(a.value(QStringLiteral("fichier")).toString());
  });
  Pages::enregistrer(QStringLiteral("CallivaScreen"), [](const QVariantMap&) { return new CallivaScreen; });
}
