#include "succursales/server_api.h"

#include <QDebug>
#include <memory>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/serveur_http.h"
#include "stock/stock_service.h"

namespace {

std::unique_ptr<ServeurHttp>& serveurReseauLocal() {
  static std::unique_ptr<ServeurHttp> s;
  return s;
}

QList<QPair<QString, serverApi::RoutesSecteur>>& routesSecteursReseauLocal() {
  static QList<QPair<QString, serverApi::RoutesSecteur>> r;
  return r;
}

// With its charset named the HTTP library leaves the answer uncompressed: compressing a
// branch's product list took seconds, far more than sending it over the shop's network.
ReponseHttp jsonBrutReseauLocal(QByteArray corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = std::move(corps);
  return r;
}

// A path number that is not one fails the request before any database work.
qint64 entierReseauLocal(const QString& segment) {
  bool ok = false;
  const qint64 n = segment.toLongLong(&ok);
  if (!ok) throw ErreurMeruva(QStringLiteral("FormatException: nombre entier invalide : ") + segment);
  return n;
}

double reelReseauLocal(const QString& segment) {
  bool ok = false;
  const double x = segment.toDouble(&ok);
  if (!ok) throw ErreurMeruva(QStringLiteral("FormatException: nombre invalide : ") + segment);
  return x;
}

ReponseHttp erreurSqlReseauLocal(const std::exception& e) {
  qInfo().noquote() << QStringLiteral("Erreur SQLite: ") + QString::fromUtf8(e.what());
  return ReponseHttp::texte(QStringLiteral("Erreur serveur"), 500);
}

void ecrireLignesReseauLocal(EcrivainJson& j, const LignesBrutes& l) {
  j.debutTableau();
  for (const QVariantList& ligne : l.lignes) {
    j.debutObjet();
    for (qsizetype c = 0; c < l.colonnes.size(); ++c) j.membre(l.colonnes[c], ligne.value(c));
    j.finObjet();
  }
  j.finTableau();
}

ReponseHttp produitsReseauLocal(const RequeteHttp& r) {
  try {
    const LignesBrutes l = DatabaseService::instance().transaction([&](Executor& ex) {
      return ex.rawQueryListes(
          QStringLiteral("SELECT * FROM produits WHERE status = '0' AND nature <> "
                         "'Consommable' AND idm = ? AND id_suc = ?"),
          {r.captures.value(QStringLiteral("idm")), r.captures.value(QStringLiteral("idsuc"))});
    });
    EcrivainJson tableau;
    ecrireLignesReseauLocal(tableau, l);
    qInfo().noquote() << QStringLiteral("Resultats : ") + QString::fromUtf8(tableau.texte());
    QByteArray corps = QByteArrayLiteral("{\"produits\":");
    corps += tableau.texte();
    corps += '}';
    return jsonBrutReseauLocal(std::move(corps));
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
}

ReponseHttp nombreVenteReseauLocal(const RequeteHttp& r) {
  qInfo().noquote() << QStringLiteral("========= Requete lancée ========");
  QVariant montant, nombre, remise;
  try {
    const Rows l = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT SUM(tot_pv + tva) AS m, SUM(qte) AS n, SUM(remise) AS r FROM ventes "
                       "WHERE id_produit = ? AND status = 3"),
        {r.captures.value(QStringLiteral("id"))});
    if (!l.isEmpty()) {
      montant = l.first().value(QStringLiteral("m"));
      nombre = l.first().value(QStringLiteral("n"));
      remise = l.first().value(QStringLiteral("r"));
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur montant/nombre ventes: ") + QString::fromUtf8(e.what());
    montant = nombre = remise = QVariant();
  }
  EcrivainJson j;
  j.debutObjet().cle(u"totalMontant").reel(montant.isNull() ? 0.0 : montant.toDouble());
  j.cle(u"totalCount");
  nombre.isNull() ? j.entier(0) : j.valeur(nombre);
  j.cle(u"Remise");
  remise.isNull() ? j.entier(0) : j.valeur(remise);
  j.finObjet();
  return jsonBrutReseauLocal(j.texte());
}

ReponseHttp updateStockReseauLocal(const RequeteHttp& r) {
  const qint64 id = entierReseauLocal(r.captures.value(QStringLiteral("idprod")));
  for (const char* c : {"qteProd", "totPaProd", "totPvProd"})
    reelReseauLocal(r.captures.value(QString::fromLatin1(c)));
  qInfo().noquote() << QStringLiteral("========= Requete Update lancée ========");
  try {
    serverApi::_recalculerDepuisJournal(id);
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
  ReponseHttp rep = ReponseHttp::texte(QStringLiteral("Fait"));
  rep.typeContenu = QByteArrayLiteral("application/json");
  return rep;
}

ReponseHttp rechercheReseauLocal(const RequeteHttp& r) {
  const qint64 id = entierReseauLocal(r.captures.value(QStringLiteral("id")));
  qInfo().noquote() << QStringLiteral("========= Requete Recherche lancée ========");
  try {
    const LignesBrutes l = DatabaseService::instance().transaction([&](Executor& ex) {
      return ex.rawQueryListes(QStringLiteral("SELECT * FROM produits WHERE id = ? LIMIT 1"), {id});
    });
    EcrivainJson j;
    ecrireLignesReseauLocal(j, l);
    qInfo().noquote() << QString::fromUtf8(j.texte());
    return jsonBrutReseauLocal(j.texte());
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
}

ReponseHttp actualiserReseauLocal(const RequeteHttp& r) {
  const QString texteId = r.captures.value(QStringLiteral("id"));
  const qint64 id = entierReseauLocal(texteId);
  for (const char* c : {"qte", "totPa", "totPv"}) reelReseauLocal(r.captures.value(QString::fromLatin1(c)));
  qInfo().noquote() << QStringLiteral("========= Requete Actualiser Stock Server lancée pour ID : ") +
                           QString::number(id) + QStringLiteral("========");
  try {
    const int n = serverApi::_recalculerDepuisJournal(id);
    return ReponseHttp::texte(QStringLiteral("Mise à jour : ") + QString::number(n) +
                              QStringLiteral(" ligne(s)"));
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
}

void routesReseauLocal(ServeurHttp& s) {
  const auto ui = FilHttp::Interface;
  s.route(QStringLiteral("POST"), QStringLiteral("/utilisateur"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Ajouté")); });
  s.route(QStringLiteral("GET"), QStringLiteral("/utilisateurs"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("ok")); });
  // Before the product list, whose two captures would take it.
  s.route(QStringLiteral("GET"), QStringLiteral("/produits/nombreVente/:id"), nombreVenteReseauLocal, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/produits/:idm/:idsuc"), produitsReseauLocal, ui);
  s.route(QStringLiteral("GET"),
          QStringLiteral("/produits/updateStock/:idprod/:qteProd/:totPaProd/:totPvProd"),
          updateStockReseauLocal, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/searchProduits/:id"), rechercheReseauLocal, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/actualiserStock/:id/:qte/:totPa/:totPv"),
          actualiserReseauLocal, ui);
  s.route(QStringLiteral("PUT"), QStringLiteral("/utilisateur/:id"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Modifié")); });
  s.route(QStringLiteral("DELETE"), QStringLiteral("/utilisateur/:id"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Supprimé")); });
  for (const auto& [nom, routes] : routesSecteursReseauLocal()) routes(s);
  s.route(QStringLiteral("*"), QStringLiteral("/*"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Route not found"), 404); });
}

}  // namespace

namespace serverApi {

void startServer(const QString& adresse, int port) {
  auto& s = serveurReseauLocal();
  if (s && s->enMarche()) throw ErreurMeruva(QStringLiteral("Le serveur local tourne déjà."));
  auto nouveau = std::make_unique<ServeurHttp>(QStringLiteral("Serveur local"));
  routesReseauLocal(*nouveau);
  nouveau->setJournal(true);
  nouveau->demarrer(adresse, port);
  s = std::move(nouveau);
  qInfo().noquote() << QStringLiteral("Serveur lancé sur : http://") + adresse + QLatin1Char(':') +
                           QString::number(s->port());
}

void stopServer() {
  auto& s = serveurReseauLocal();
  if (!s) {
    qInfo().noquote() << QStringLiteral("Aucun serveur à arrêter.");
    return;
  }
  s->arreter();
  s.reset();
  qInfo().noquote() << QStringLiteral("Serveur arrêté.");
}

bool enMarche() { return serveurReseauLocal() && serveurReseauLocal()->enMarche(); }

void enregistrerRoutes(const QString& nom, RoutesSecteur routes) {
  for (auto& [n, r] : routesSecteursReseauLocal())
    if (n == nom) {
      r = std::move(routes);
      return;
    }
  routesSecteursReseauLocal().append({nom, std::move(routes)});
}

void retirerRoutes(const QString& nom) {
  routesSecteursReseauLocal().removeIf([&](const auto& p) { return p.first == nom; });
}

int port() { return enMarche() ? serveurReseauLocal()->port() : 0; }

int _recalculerDepuisJournal(qint64 id) {
  auto& db = DatabaseService::instance();
  const Rows l = db.rawQuery(
      QStringLiteral("SELECT barcode, idm, id_suc, nature FROM produits WHERE id = ? LIMIT 1"), {id});
  if (l.isEmpty()) return 0;
  const Row& p = l.first();
  const QString barcode = StockService::bcStr(p.value(QStringLiteral("barcode")));
  if (barcode.isEmpty()) return 0;
  if (p.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return 0;
  const QString idm = p.value(QStringLiteral("idm")).toString();
  const QString idSuc = p.value(QStringLiteral("id_suc")).toString();
  db.transaction([&](Executor& ex) {
    StockService::ensureReportInitial(ex, barcode, idSuc, idm);
    StockService::recomputeProduit(ex, barcode, idSuc, idm);
  });
  return 1;
}

}  // namespace serverApi
