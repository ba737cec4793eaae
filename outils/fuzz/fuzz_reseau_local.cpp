// The path and query of a request to the post's local-network service, through the HTTP server's
// reader and the service's own routes and readers: a notice accepted names a whole product id,
// numbers that are finite and a basket line whose key is plain and whose quantity is within a
// basket's bound; a notice refused has its French message and reaches no database.
#include <QByteArray>
#include <QRegularExpression>
#include <cmath>

#include "commun.h"
#include "core/erreur.h"
#include "core/serveur_http.h"
#include "succursales/requete_reseau_local.h"

namespace {
ReponseHttp noticeFuzz(const RequeteHttp& r, const char* const (&cles)[4]) {
  try {
    const requeteReseauLocal::Notice n = requeteReseauLocal::notice(r, cles);
    if (n.ligne) {
      static const QRegularExpression cle(QStringLiteral("^[A-Za-z0-9_.:-]{1,80}$"));
      FUZZ_EXIGER(cle.match(n.ligne->iu).hasMatch());
      FUZZ_EXIGER(std::isfinite(n.ligne->qte));
      FUZZ_EXIGER(n.ligne->qte >= 0 && n.ligne->qte <= requeteReseauLocal::kQteLigneMax);
    }
    return ReponseHttp::texte(QStringLiteral("Fait %1").arg(n.id));
  } catch (const ErreurMeruva& e) {
    FUZZ_EXIGER(!e.message().isEmpty());
    return ReponseHttp::texte(e.message(), 500);
  }
}

ServeurHttp& serveurFuzz() {
  static ServeurHttp* serveur = [] {
    auto* s = new ServeurHttp(QStringLiteral("fuzz"));
    s->setJournal(false);
    s->route(QStringLiteral("POST"), QString::fromLatin1(requeteReseauLocal::kRouteUpdateStock),
             [](const RequeteHttp& r) { return noticeFuzz(r, requeteReseauLocal::kClesUpdateStock); });
    s->route(QStringLiteral("POST"), QString::fromLatin1(requeteReseauLocal::kRouteActualiserStock),
             [](const RequeteHttp& r) { return noticeFuzz(r, requeteReseauLocal::kClesActualiserStock); });
    s->route(QStringLiteral("GET"), QStringLiteral("/searchProduits/:id"), [](const RequeteHttp& r) {
      try {
        return ReponseHttp::texte(
            QString::number(requeteReseauLocal::entier(r.captures.value(QStringLiteral("id")))));
      } catch (const ErreurMeruva& e) {
        FUZZ_EXIGER(!e.message().isEmpty());
        return ReponseHttp::texte(e.message(), 500);
      }
    });
    s->route(QStringLiteral("*"), QStringLiteral("/*"),
             [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Route not found"), 404); });
    return s;
  }();
  return *serveur;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0) return 0;
  // The first byte picks the method; the rest is the target as sent.
  const QByteArray methode = donnees[0] & 1 ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
  const QByteArray cible(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
  const QByteArray requete = methode + ' ' + cible + " HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n";
  const ServeurHttp::EssaiOctets e = serveurFuzz().essayerOctets({requete});
  FUZZ_EXIGER(!e.tenue);
  FUZZ_EXIGER(e.reponse.startsWith("HTTP/1.1 "));
  return 0;
}
