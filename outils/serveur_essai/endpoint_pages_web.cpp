/*
 * Registers fixed HTML pages on the server, each built by one helper that wraps a title and a body
 * in a minimal document.
 */
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// A null title leaves out the title element altogether, whereas an empty one would still write an
// empty element.
ReponseHttp pageHtmlEssai(const QString& titre, const QString& corps, int statut = 200) {
  ReponseHttp r;
  r.statut = statut;
  r.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
  const QString tete = titre.isNull() ? QString() : QStringLiteral("<title>%1</title>").arg(titre);
  // Both parts are filled in a single pass, so a "%1" inside the title or body is not replaced
  // again.
  r.corps =
      QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">%1</head><body>%2</body></html>")
          .arg(tete, corps)
          .toUtf8();
  return r;
}
}  // namespace

// Pages the embedded web views load in the tests: a plain page, one whose image is missing, one
// without a title, and one answering whatever status its name asks (302 leads to the plain page).
void enregistrerPagesWeb(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/essai/pages/accueil.html"), [](const RequeteHttp&) {
    return pageHtmlEssai(QStringLiteral("Boutique Kivu"),
                         QStringLiteral("<h1>Boutique</h1><a id=\"suite\" href=\"suite.html\">Suite</a>"));
  });
  serveur.endpoint(QStringLiteral("/essai/pages/suite.html"), [](const RequeteHttp&) {
    return pageHtmlEssai(QStringLiteral("Suite de la boutique"),
                         QStringLiteral("<p>Suite</p><img src=\"absente.png\" alt=\"\">"));
  });
  serveur.endpoint(QStringLiteral("/essai/pages/sans-titre.html"), [](const RequeteHttp&) {
    return pageHtmlEssai(QString(), QStringLiteral("<p>Rien</p>"));
  });
  serveur.endpoint(QStringLiteral("/essai/pages/statut/:code"), [](const RequeteHttp& r) {
    // Text that is not a number reads as 0, and the page then says 0 but is sent with status 200.
    const int code = r.captures.value(QStringLiteral("code")).toInt();
    // A redirect needs its target header, so it is handled before the general case.
    if (code == 302) {
      ReponseHttp redirection = pageHtmlEssai(QStringLiteral("Redirection"), QString(), 302);
      redirection.entetes.append(
          {QByteArrayLiteral("Location"), QByteArrayLiteral("/essai/pages/accueil.html")});
      return redirection;
    }
    return pageHtmlEssai(QStringLiteral("Statut %1").arg(code), QStringLiteral("<p>Code %1</p>").arg(code),
                         code > 0 ? code : 200);
  });
}
