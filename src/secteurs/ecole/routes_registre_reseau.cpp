#include "secteurs/ecole/routes_registre_reseau.h"

#include <QDebug>
#include <optional>

#include "core/annee_scolaire.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_http.h"
#include "secteurs/ecole/corps_registre_reseau.h"
#include "secteurs/ecole/registre_local_service.h"
#include "succursales/server_api.h"

namespace routesRegistreReseau {
namespace {
QString capture(const RequeteHttp& r, const char* nom) { return r.captures.value(QString::fromLatin1(nom)); }

ReponseHttp json(const QByteArray& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = corps;
  return r;
}

QByteArray tableau(const Rows& lignes) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    j.debutObjet();
    for (auto it = l.constBegin(); it != l.constEnd(); ++it) j.membre(it.key(), it.value());
    j.finObjet();
  }
  j.finTableau();
  return j.texte();
}

ReponseHttp erreur(const std::exception& e) {
  qInfo().noquote() << QStringLiteral("Erreur SQLite: ") + texteErreur(e);
  return ReponseHttp::texte(QStringLiteral("Erreur serveur"), 500);
}

// Runs a handler, a database failure answered 500.
template <typename F>
ReponseHttp garde(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return routesRegistreReseau::erreur(e);
  }
}

ReponseHttp occupe() { return ReponseHttp::texte(QStringLiteral("Serveur occupé, réessayez"), 503); }

// A read on the server thread with a connection of its own, so that the host's screen never waits
// for a client's search.
template <typename F>
ReponseHttp lecture(F&& f) {
  return garde([&] {
    ReponseHttp rep;
    if (!serverApi::lireSurFilServeur([&](Executor& ex) { rep = f(ex); })) return occupe();
    return rep;
  });
}

// A write on the server thread through the post's one writing connection: the writes of every client
// take turns there, so two posts of one payment at once are one after the other and the second finds
// the first, while the host's screen goes on.
template <typename F>
ReponseHttp ecriture(F&& f) {
  return garde([&] {
    ReponseHttp rep;
    if (!serverApi::ecrireSurFilServeur([&](Executor& ex) { f(ex, rep); })) return occupe();
    return rep;
  });
}

corpsRegistre::Hote hote() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))};
}

ReponseHttp refus(const corpsRegistre::Lecture& l) { return ReponseHttp::texte(l.refus, l.statut); }

// The firm and branch a read names are the host's own: a client never reads another's rows.
std::optional<ReponseHttp> refusChemin(const RequeteHttp& r, const corpsRegistre::Hote& hote) {
  const corpsRegistre::Lecture l = corpsRegistre::lireChez(routesRegistreReseau::capture(r, "idm"),
                                                           routesRegistreReseau::capture(r, "idsuc"), hote);
  if (l.ok()) return std::nullopt;
  return routesRegistreReseau::refus(l);
}

ReponseHttp apprenants(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = routesRegistreReseau::hote();
  if (auto refus = refusChemin(r, hote)) return *refus;
  return lecture([&](Executor& ex) {
    const Rows l = registreLocal::rechercher(ex, hote.idm, hote.idSuc, routesRegistreReseau::capture(r, "q"));
    QByteArray corps = QByteArrayLiteral("{\"apprenants\":");
    corps += tableau(l);
    corps += '}';
    return routesRegistreReseau::json(corps);
  });
}

ReponseHttp existsApprenant(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = routesRegistreReseau::hote();
  if (auto refus = refusChemin(r, hote)) return *refus;
  return lecture([&](Executor& ex) {
    return routesRegistreReseau::json(tableau(registreLocal::memesNoms(
        ex, routesRegistreReseau::capture(r, "nom"), routesRegistreReseau::capture(r, "postnom"),
        routesRegistreReseau::capture(r, "prenom"), hote.idm, hote.idSuc)));
  });
}

ReponseHttp existsCode(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = routesRegistreReseau::hote();
  if (auto refus = refusChemin(r, hote)) return *refus;
  return lecture([&](Executor& ex) {
    return routesRegistreReseau::json(
        tableau(registreLocal::memeCode(ex, routesRegistreReseau::capture(r, "code"), hote.idm, hote.idSuc,
                                        routesRegistreReseau::capture(r, "id"))));
  });
}

ReponseHttp insertApprenant(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hote());
  if (!l.ok()) return routesRegistreReseau::refus(l);
  return ecriture([&](Executor& ex, ReponseHttp& rep) {
    rep = ReponseHttp::texte(QStringLiteral("Apprenant inséré : ") + registreLocal::inserer(ex, l.ligne));
  });
}

ReponseHttp updateApprenant(const RequeteHttp& r) {
  bool ok = false;
  const qint64 id = routesRegistreReseau::capture(r, "id").toLongLong(&ok);
  if (!ok) return ReponseHttp::texte(QStringLiteral("Identifiant invalide"), 400);
  const corpsRegistre::Hote hote = routesRegistreReseau::hote();
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hote);
  if (!l.ok()) return routesRegistreReseau::refus(l);
  return ecriture([&](Executor& ex, ReponseHttp& rep) {
    if (registreLocal::modifierChez(ex, id, l.ligne, hote.idm, hote.idSuc) > 0) {
      rep = ReponseHttp::texte(QStringLiteral("Apprenant modifié"));
      return;
    }
    // The row held for another firm or branch is refused as such, not as missing.
    const bool ailleurs =
        !ex.rawQuery(QStringLiteral("SELECT 1 FROM apprenants WHERE id = ? LIMIT 1"), {id}).isEmpty();
    rep = ailleurs ? routesRegistreReseau::refus(corpsRegistre::etrangere())
                   : ReponseHttp::texte(QStringLiteral("Apprenant introuvable"), 404);
  });
}

ReponseHttp ventes(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = routesRegistreReseau::hote();
  if (auto refus = refusChemin(r, hote)) return *refus;
  return lecture([&](Executor& ex) {
    return routesRegistreReseau::json(
        tableau(registreLocal::ventes(ex, routesRegistreReseau::capture(r, "code"), hote.idm, hote.idSuc)));
  });
}

ReponseHttp insertVente(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireVente(r.corps, hote());
  if (!l.ok()) return routesRegistreReseau::refus(l);
  const QString annee = anneeScolaire::courante();
  return ecriture([&](Executor& ex, ReponseHttp& rep) {
    if (!registreLocal::ecrirePaiement(ex, l.ligne, annee)) {
      // A post that missed the answer sends the same body again; another body under that id is refused.
      const QString ecart = registreLocal::ecartPaiement(ex, l.ligne);
      rep = ecart.isEmpty() ? ReponseHttp::texte(QStringLiteral("Vente déjà enregistrée"))
                            : ReponseHttp::texte(ecart, 409);
      return;
    }
    rep = ReponseHttp::texte(QStringLiteral("Vente insérée"));
  });
}

ReponseHttp totalPaye(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireTotalPaye(r.corps, hote());
  if (!l.ok()) return routesRegistreReseau::refus(l);
  const auto texte = [&](const char* c) { return l.ligne.value(QString::fromLatin1(c)).toString(); };
  return lecture([&](Executor& ex) {
    const double total = registreLocal::totalPaye(ex, texte("categorie"), texte("operation"),
                                                  texte("barcode"), texte("idm"), texte("idsuc"));
    EcrivainJson j;
    j.debutObjet().cle(u"totalPaye").reel(total).finObjet();
    return routesRegistreReseau::json(j.texte());
  });
}
}  // namespace
}  // namespace routesRegistreReseau

namespace routesRegistreReseau {

// Every route on the server's threads: the reads on connections of their own, the writes on the
// one writing connection.
void poser(ServeurHttp& s) {
  s.route(QStringLiteral("GET"), QStringLiteral("/apprenants/:idm/:idsuc/:q"), apprenants);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsApprennat/:nom/:postnom/:prenom/:idm/:idsuc"),
          existsApprenant);
  s.route(QStringLiteral("POST"), QStringLiteral("/insertApprenant"), insertApprenant);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsCode/:code/:idm/:idsuc/:id"), existsCode);
  // Every route that writes is a POST.
  s.route(QStringLiteral("POST"), QStringLiteral("/updateApprenant/:id"), updateApprenant);
  s.route(QStringLiteral("GET"), QStringLiteral("/ventes/:code/:idm/:idsuc"), routesRegistreReseau::ventes);
  s.route(QStringLiteral("POST"), QStringLiteral("/ventes"), insertVente);
  s.route(QStringLiteral("POST"), QStringLiteral("/totalPaye"), routesRegistreReseau::totalPaye);
}

void enregistrer() { serverApi::enregistrerRoutes(QStringLiteral("ecole"), &poser); }

}  // namespace routesRegistreReseau
