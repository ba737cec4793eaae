#include "succursales/server_api.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/avis_ecriture.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/guichet.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/serveur_http.h"
#include "stock/ecriture_stock.h"
#include "stock/stock_service.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/requete_reseau_local.h"

namespace server_api_detail {

void ecrireLignesReseauLocal(EcrivainJson& j, const LignesBrutes& l) {
  j.debutTableau();
  for (const QVariantList& ligne : l.lignes) {
    j.debutObjet();
    for (qsizetype c = 0; c < l.colonnes.size(); ++c) j.membre(l.colonnes[c], ligne.value(c));
    j.finObjet();
  }
  j.finTableau();
}

// The product lists, read on the server's threads through connections of their own (WAL lets them
// read while the till writes): a branch's list costs tens of milliseconds that the cashier's screen
// must never wait. A few run at once, a few more wait; the rest are told the post is busy.
class ListesReseauLocal {
 public:
  static constexpr int kSimultanees = 2;
  static constexpr int kEnAttente = 16;
  // Writes are short: every client of a busy school may have one waiting.
  static constexpr int kEcrituresEnAttente = 48;
  // A try costs the server's time only, never the cashier's: many before the fallback.
  static constexpr int kEssaisHorsVerrou = 16;

  // UI thread: the database the lists come from, or none while it is closed.
  void ouvrir(const QString& chemin) {
    std::lock_guard verrou(_mutex);
    _chemin = chemin;
  }
  // UI thread: waits for the reads under way, then closes their connections.
  void fermer() {
    std::unique_lock verrou(_mutex);
    _chemin.clear();
    _libre.wait(verrou, [this] { return _lectures == 0; });
    _connexions.clear();
    _ecrivain.clear();
  }

  // The list's JSON and its count of products; nothing when the post is too busy to take the
  // request. Its writing is inside the bound too: it costs as much as the read.
  std::optional<std::pair<QByteArray, qsizetype>> liste(const QString& idm, const QString& idsuc) {
    std::optional<std::pair<QByteArray, qsizetype>> resultat;
    const bool pris = lire([&](ConnexionSqlite& c) {
      QByteArray corps = QByteArrayLiteral("{\"produits\":");
      const qsizetype n =
          c.tableauJson(QStringLiteral("SELECT * FROM produits WHERE status = '0' AND nature <> "
                                       "'Consommable' AND idm = ? AND id_suc = ?"),
                        {idm, idsuc}, corps);
      corps += '}';
      resultat = std::pair{std::move(corps), n};
    });
    if (!pris) return std::nullopt;
    return resultat;
  }

  using Ecriture = std::function<void(Executor&)>;
  // Runs the write in one transaction on the one writing connection, writes one at a time.
  bool ecrire(const Ecriture& ecriture) { return ecrire({}, {}, ecriture); }
  // The same, its costly reads (`lecture`) made first outside the write lock, so that the cashier's
  // own writes never wait for them: `verifiee` checks in its short transaction that the rows it
  // relies on have not moved since, and gives false when they have; then both run again. After a
  // few tries, `repli` alone under the lock: it reads nothing costly there either.
  bool ecrire(const Ecriture& lecture, const std::function<bool(Executor&)>& verifiee,
              const Ecriture& repli) {
    if (!_guichetEcriture.entrer()) return false;
    struct Sortie {
      Guichet& g;
      ~Sortie() { g.sortir(); }
    } sortie{_guichetEcriture};
    std::unique_ptr<ConnexionSqlite> c = prendre(_ecrivain);
    QStringList tables;
    c->setSurEcritures([&tables](const QStringList& t) { tables = t; });
    try {
      bool fait = false;
      for (int essai = 0; lecture && essai < kEssaisHorsVerrou && !fait; ++essai)
        fait = c->ecrireApresLecture([&] { lecture(*c); }, [&] { return verifiee(*c); });
      if (!fait) {
        c->commencer();
        repli(*c);
        c->valider();
      }
    } catch (...) {
      if (c->dansTransaction()) c->annuler();
      rendre(nullptr, _ecrivain);
      throw;
    }
    c->setSurEcritures(nullptr);
    rendre(std::move(c), _ecrivain);
    signalerHorsFil(tables);
    return true;
  }

  // Runs the read within the bound on a connection of the pool; false when the post is too busy.
  bool lire(const std::function<void(ConnexionSqlite&)>& lecture) {
    if (!_guichet.entrer()) return false;
    struct Sortie {
      Guichet& g;
      ~Sortie() { g.sortir(); }
    } sortie{_guichet};
    std::unique_ptr<ConnexionSqlite> c = prendre(_connexions);
    try {
      lecture(*c);
    } catch (...) {
      rendre(nullptr, _connexions);
      throw;
    }
    rendre(std::move(c), _connexions);
    return true;
  }

 private:
  using Reserve = std::vector<std::unique_ptr<ConnexionSqlite>>;
  std::unique_ptr<ConnexionSqlite> prendre(Reserve& reserve) {
    QString chemin;
    {
      std::lock_guard verrou(_mutex);
      if (_chemin.isEmpty()) throw ErreurMeruva(QStringLiteral("base de données fermée"));
      ++_lectures;
      if (!reserve.empty()) {
        auto c = std::move(reserve.back());
        reserve.pop_back();
        return c;
      }
      chemin = _chemin;
    }
    auto c = std::make_unique<ConnexionSqlite>();
    try {
      c->ouvrir(chemin);
    } catch (...) {
      rendre(nullptr, reserve);
      throw;
    }
    return c;
  }
  // A connection goes back only while its database is still the one open.
  void rendre(std::unique_ptr<ConnexionSqlite> c, Reserve& reserve) {
    {
      std::lock_guard verrou(_mutex);
      if (c && c->chemin() == _chemin) reserve.push_back(std::move(c));
      --_lectures;
    }
    _libre.notify_all();
  }

  // A burst of writes tells each table once: a notice is queued only when none is waiting already.
  void signalerHorsFil(const QStringList& tables) {
    QStringList nouvelles;
    {
      std::lock_guard verrou(_mutex);
      for (const QString& t : tables)
        if (!_aSignaler.contains(t)) {
          _aSignaler << t;
          nouvelles << t;
        }
    }
    if (nouvelles.isEmpty()) return;
    QMetaObject::invokeMethod(
        &DatabaseService::instance(),
        [this] {
          QStringList t;
          {
            std::lock_guard verrou(_mutex);
            t.swap(_aSignaler);
          }
          for (const QString& table : std::as_const(t)) AvisEcriture::signaler(table);
        },
        Qt::QueuedConnection);
  }

  Guichet _guichet{kSimultanees, kEnAttente};
  Guichet _guichetEcriture{1, kEcrituresEnAttente};
  std::mutex _mutex;
  std::condition_variable _libre;
  QString _chemin;
  int _lectures = 0;
  Reserve _connexions;
  Reserve _ecrivain;  // one connection at most: the writes take turns
  QStringList _aSignaler;
};

}  // namespace server_api_detail

namespace {
using server_api_detail::ecrireLignesReseauLocal;

server_api_detail::ListesReseauLocal& listesReseauLocal() {
  static server_api_detail::ListesReseauLocal l;
  return l;
}

// Follows the database's openings and closings while the server runs.
QList<QMetaObject::Connection>& suiviBaseReseauLocal() {
  static QList<QMetaObject::Connection> c;
  return c;
}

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

ReponseHttp erreurSqlReseauLocal(const std::exception& e) {
  qInfo().noquote() << QStringLiteral("Erreur SQLite: ") + QString::fromUtf8(e.what());
  return ReponseHttp::texte(QStringLiteral("Erreur serveur"), 500);
}

ReponseHttp produitsReseauLocal(const RequeteHttp& r) {
  try {
    auto liste = listesReseauLocal().liste(r.captures.value(QStringLiteral("idm")),
                                           r.captures.value(QStringLiteral("idsuc")));
    if (!liste) return ReponseHttp::texte(QStringLiteral("Serveur occupé, réessayez"), 503);
    // The count only: a branch's whole list is megabytes of console per request.
    qInfo().noquote() << QStringLiteral("Resultats : ") + QString::number(liste->second) +
                             QStringLiteral(" produit(s)");
    return jsonBrutReseauLocal(std::move(liste->first));
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
}

ReponseHttp occupeReseauLocal() {
  return ReponseHttp::texte(QStringLiteral("Serveur occupé, réessayez"), 503);
}

ReponseHttp nombreVenteReseauLocal(const RequeteHttp& r) {
  qInfo().noquote() << QStringLiteral("========= Requete lancée ========");
  QVariant montant, nombre, remise;
  try {
    const bool pris = listesReseauLocal().lire([&](Executor& c) {
      const Rows l = c.rawQuery(
          QStringLiteral("SELECT SUM(tot_pv + tva) AS m, SUM(qte) AS n, SUM(remise) AS r FROM ventes "
                         "WHERE id_produit = ? AND status = 3"),
          {r.captures.value(QStringLiteral("id"))});
      if (!l.isEmpty()) {
        montant = l.first().value(QStringLiteral("m"));
        nombre = l.first().value(QStringLiteral("n"));
        remise = l.first().value(QStringLiteral("r"));
      }
    });
    if (!pris) return occupeReseauLocal();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur montant/nombre ventes: ") + QString::fromUtf8(e.what());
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

using requeteReseauLocal::RefusRequete;

// A basket line the post refuses to hold (beyond its stock, or beyond a device's share): told to the
// terminal, nothing written.
RefusRequete refusLigneReseauLocal(const QString& texte) { return RefusRequete(texte, 409); }

// Every shop route answers a request it refuses (unreadable, or a line the post will not hold) with
// its 4xx and French reason: only a failure of the post itself is a 500.
GestionnaireHttp refusableReseauLocal(ReponseHttp (*route)(const RequeteHttp&)) {
  return [route](const RequeteHttp& r) {
    try {
      return route(r);
    } catch (const RefusRequete& e) {
      return ReponseHttp::texte(e.message(), e.statut());
    }
  };
}

// The stock notices, then the recomputation on the post's writing connection, under the device that
// sent them. Nothing when too many writes wait (503).
std::optional<ReponseHttp> noticeReseauLocal(const RequeteHttp& r, const char* const (&cles)[4],
                                             std::optional<int>& n) {
  const requeteReseauLocal::Notice notice = requeteReseauLocal::notice(r, cles);
  const auto poste = appairageReseauLocal::poste(r);
  try {
    n = serverApi::_recalculerDepuisJournal(notice.id, notice.ligne, poste ? poste->id : QString());
    if (!n) return occupeReseauLocal();
  } catch (const RefusRequete&) {
    throw;
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
  return std::nullopt;
}

ReponseHttp updateStockReseauLocal(const RequeteHttp& r) {
  qInfo().noquote() << QStringLiteral("========= Requete Update lancée ========");
  std::optional<int> n;
  if (auto autre = noticeReseauLocal(r, requeteReseauLocal::kClesUpdateStock, n)) return *autre;
  ReponseHttp rep = ReponseHttp::texte(QStringLiteral("Fait"));
  rep.typeContenu = QByteArrayLiteral("application/json");
  return rep;
}

ReponseHttp rechercheReseauLocal(const RequeteHttp& r) {
  const qint64 id = requeteReseauLocal::entier(r.captures.value(QStringLiteral("id")));
  qInfo().noquote() << QStringLiteral("========= Requete Recherche lancée ========");
  try {
    LignesBrutes l;
    const bool pris = listesReseauLocal().lire([&](Executor& ex) {
      l = ex.rawQueryListes(QStringLiteral("SELECT * FROM produits WHERE id = ? LIMIT 1"), {id});
    });
    if (!pris) return occupeReseauLocal();
    EcrivainJson j;
    ecrireLignesReseauLocal(j, l);
    qInfo().noquote() << QString::fromUtf8(j.texte());
    return jsonBrutReseauLocal(j.texte());
  } catch (const std::exception& e) {
    return erreurSqlReseauLocal(e);
  }
}

ReponseHttp actualiserReseauLocal(const RequeteHttp& r) {
  qInfo().noquote() << QStringLiteral("========= Requete Actualiser Stock Server lancée pour ID : ") +
                           QString::number(
                               requeteReseauLocal::entier(r.captures.value(QStringLiteral("id")))) +
                           QStringLiteral("========");
  std::optional<int> n;
  if (auto autre = noticeReseauLocal(r, requeteReseauLocal::kClesActualiserStock, n)) return *autre;
  return ReponseHttp::texte(QStringLiteral("Mise à jour : ") + QString::number(*n) +
                            QStringLiteral(" ligne(s)"));
}

// A route that writes answers only a POST: a GET is what any web page opened on the shop's network
// sends by itself (an image's address).
ReponseHttp enPostSeulementReseauLocal(const RequeteHttp&) {
  ReponseHttp rep = ReponseHttp::texte(
      QStringLiteral("Méthode non permise : cette route modifie le stock et ne s'appelle qu'en POST."), 405);
  rep.entetes.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")});
  return rep;
}

// Every route runs on the server's threads through connections of its own: a client of the shop's
// network never waits for the cashier's screen, nor makes it wait.
void routesReseauLocal(ServeurHttp& s) {
  s.setGarde(&appairageReseauLocal::refus);
  s.route(QStringLiteral("POST"), QString::fromLatin1(appairageReseauLocal::kRoute),
          &appairageReseauLocal::appairer);
  s.route(QStringLiteral("POST"), QStringLiteral("/utilisateur"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Ajouté")); });
  s.route(QStringLiteral("GET"), QStringLiteral("/utilisateurs"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("ok")); });
  // Before the product list, whose two captures would take it.
  s.route(QStringLiteral("GET"), QStringLiteral("/produits/nombreVente/:id"), nombreVenteReseauLocal);
  s.route(QStringLiteral("GET"), QStringLiteral("/produits/:idm/:idsuc"), produitsReseauLocal);
  s.route(QStringLiteral("POST"), QString::fromLatin1(requeteReseauLocal::kRouteUpdateStock),
          refusableReseauLocal(updateStockReseauLocal));
  s.route(QStringLiteral("GET"), QStringLiteral("/searchProduits/:id"),
          refusableReseauLocal(rechercheReseauLocal));
  s.route(QStringLiteral("POST"), QString::fromLatin1(requeteReseauLocal::kRouteActualiserStock),
          refusableReseauLocal(actualiserReseauLocal));
  for (const char* motif : {requeteReseauLocal::kRouteUpdateStock, requeteReseauLocal::kRouteActualiserStock})
    s.route(QStringLiteral("*"), QString::fromLatin1(motif), enPostSeulementReseauLocal);
  s.route(QStringLiteral("PUT"), QStringLiteral("/utilisateur/:id"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Modifié")); });
  s.route(QStringLiteral("DELETE"), QStringLiteral("/utilisateur/:id"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Supprimé")); });
  for (const auto& [nom, routes] : routesSecteursReseauLocal()) routes(s);
  s.route(QStringLiteral("*"), QStringLiteral("/*"),
          [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("Route not found"), 404); });
}

// The post's copy of a client terminal's basket line, under the line's own key: sent again it
// replaces itself, and once the line is paid and pulled from the account server the pulled line
// takes its place (same key). Never sent from here (etat 'ok'): the terminal sends its own line.
// The copy names the device that holds it in id_user (it is read by nothing else). Gives the
// quantity the line held before, nothing when the line is one already sold.
std::optional<double> tenirLigneTerminalReseauLocal(Executor& t, const Row& p, const QString& barcode,
                                                    const serverApi::LigneTerminal& ligne,
                                                    const QString& poste) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::succursales);
  const QString idm = p.value(QStringLiteral("idm")).toString();
  const QString idSuc = p.value(QStringLiteral("id_suc")).toString();
  const QString tenant = QStringLiteral("poste:") + poste;
  const Rows connue = t.rawQuery(
      QStringLiteral("SELECT id, status, qte FROM ventes WHERE iu = ? AND idm = ? AND id_suc = ? AND "
                     "COALESCE(barcode, '') = ? LIMIT 1"),
      {ligne.iu, idm, idSuc, barcode});
  double avant = 0;
  if (!connue.isEmpty()) {
    // A line already pulled as sold counts as it is.
    if (connue.first().value(QStringLiteral("status")).toString() != serverApi::kStatutLigneTerminal)
      return std::nullopt;
    avant = lecteurNombre::valeur(connue.first().value(QStringLiteral("qte"))).value_or(0);
    t.rawUpdate(QStringLiteral("DELETE FROM ventes WHERE id = ?"),
                {connue.first().value(QStringLiteral("id"))});
  } else if (!StockService::estNul(ligne.qte)) {
    const Rows n = t.rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM ventes WHERE status = ? AND id_user = ? AND idm = ? AND id_suc = ?"),
        {QString::fromLatin1(serverApi::kStatutLigneTerminal), tenant, idm, idSuc});
    if (!n.isEmpty() && n.first().value(QStringLiteral("n")).toLongLong() >= serverApi::kLignesParPoste)
      throw refusLigneReseauLocal(
          QStringLiteral("Trop de lignes de panier ouvertes pour ce poste : %1 au plus. Encaissez ou videz "
                         "le panier, puis réessayez.")
              .arg(serverApi::kLignesParPoste));
  }
  if (StockService::estNul(ligne.qte)) return avant;
  const double pa = lecteurNombre::valeur(p.value(QStringLiteral("pa"))).value_or(0);
  const double pv = lecteurNombre::valeur(p.value(QStringLiteral("pv"))).value_or(0);
  const QDate jour = horloge::maintenant().date();
  const Row v{{QStringLiteral("iu"), ligne.iu},
              {QStringLiteral("idm"), idm},
              {QStringLiteral("id_suc"), idSuc},
              {QStringLiteral("barcode"), barcode},
              {QStringLiteral("id_produit"), p.value(QStringLiteral("id")).toString()},
              {QStringLiteral("produit"), p.value(QStringLiteral("produit"))},
              {QStringLiteral("id_categorie"), p.value(QStringLiteral("id_categorie"))},
              {QStringLiteral("nature"), p.value(QStringLiteral("nature"))},
              {QStringLiteral("devise"), p.value(QStringLiteral("devise"))},
              {QStringLiteral("qte"), ligne.qte},
              {QStringLiteral("pa"), pa},
              {QStringLiteral("pv"), pv},
              {QStringLiteral("tot_pa"), pa * ligne.qte},
              {QStringLiteral("tot_pv"), pv * ligne.qte},
              {QStringLiteral("operation"), QStringLiteral("Sortie")},
              {QStringLiteral("status"), serverApi::kStatutLigneTerminal},
              {QStringLiteral("etat"), QStringLiteral("ok")},
              {QStringLiteral("id_user"), tenant},
              {QStringLiteral("date_operation"), jour.toString(formatsDate::kJourStocke)},
              {QStringLiteral("mois"), jour.toString(formatsDate::kMois)},
              {QStringLiteral("annee"), QString::number(jour.year())}};
  t.insert(QStringLiteral("ventes"), DatabaseService::filtrerColonnes(t, QStringLiteral("ventes"), v));
  return avant;
}

}  // namespace

namespace serverApi {

void startServer(const QString& adresse, int port) {
  auto& s = serveurReseauLocal();
  if (s && s->enMarche()) throw ErreurMeruva(QStringLiteral("Le serveur local tourne déjà."));
  auto nouveau = std::make_unique<ServeurHttp>(QStringLiteral("Serveur local"));
  appairageReseauLocal::charger();
  routesReseauLocal(*nouveau);
  nouveau->setJournal(true);
  auto& db = DatabaseService::instance();
  listesReseauLocal().ouvrir(db.estPrete() ? db.cheminFichier() : QString());
  nouveau->demarrer(adresse, port);
  s = std::move(nouveau);
  auto& suivi = suiviBaseReseauLocal();
  suivi << QObject::connect(&db, &DatabaseService::fermeture, [] { listesReseauLocal().fermer(); });
  suivi << QObject::connect(&db, &DatabaseService::ouvertureTerminee,
                            [] { listesReseauLocal().ouvrir(DatabaseService::instance().cheminFichier()); });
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
  for (const QMetaObject::Connection& c : suiviBaseReseauLocal()) QObject::disconnect(c);
  suiviBaseReseauLocal().clear();
  listesReseauLocal().fermer();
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

bool lireSurFilServeur(const std::function<void(Executor&)>& lecture) {
  return listesReseauLocal().lire(lecture);
}

bool ecrireSurFilServeur(const std::function<void(Executor&)>& ecriture) {
  return listesReseauLocal().ecrire(ecriture);
}

std::function<void()>& _entreLectureEtEcriture() {
  static std::function<void()> f;
  return f;
}

std::optional<int> _recalculerDepuisJournal(qint64 id, const std::optional<LigneTerminal>& ligne,
                                            const QString& poste) {
  int n = 0;
  const QString iu = ligne ? ligne->iu : QString();
  // The post's own setting, never the terminal's word: a paired device does not choose the stock.
  const bool sansStock = preference::estOui(QStringLiteral("vendre_sans_stock"));
  Row p;
  QString barcode, idm, idSuc;
  std::optional<StockService::Sommes> sommes;
  const auto produit = [id](Executor& t) {
    return t.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ? LIMIT 1"), {id}).value(0);
  };
  const auto retenir = [&](Executor& t) {
    barcode.clear();
    sommes.reset();
    p = produit(t);
    if (p.isEmpty() || p.value(QStringLiteral("nature")).toString() == QLatin1String("Service")) return false;
    barcode = StockService::bcStr(p.value(QStringLiteral("barcode")));
    idm = p.value(QStringLiteral("idm")).toString();
    idSuc = p.value(QStringLiteral("id_suc")).toString();
    return !barcode.isEmpty();
  };
  const auto ecrireLigne = [&](Executor& t) {
    if (barcode.isEmpty()) return;
    std::optional<double> avant;
    const std::optional<double> apres =
        EcritureStock::dansTransactionDepuis(t, barcode, idSuc, idm, iu, sommes, [&](Executor& e) {
          if (ligne) avant = tenirLigneTerminalReseauLocal(e, p, barcode, *ligne, poste);
        });
    // A line that grows takes only what is left, as the post's own basket does; thrown, the
    // transaction is undone.
    if (avant && apres && ligne->qte > *avant && *apres < 0 && !sansStock)
      throw refusLigneReseauLocal(
          QStringLiteral("Stock insuffisant pour cette vente : %1 disponible(s).")
              .arg(montants::formatQuantiteFr(std::max(0.0, *apres + ligne->qte - *avant))));
    n = 1;
  };
  const bool pris = listesReseauLocal().ecrire(
      [&](Executor& t) {
        if (retenir(t)) sommes = EcritureStock::preparer(t, barcode, idSuc, idm, iu);
        if (const auto& essai = _entreLectureEtEcriture()) essai();
      },
      // Only this product's row and stock matter: the cashier's writes to the others leave the read good.
      [&](Executor& t) {
        if (produit(t) != p) return false;
        if (!barcode.isEmpty() && !EcritureStock::sommesTiennent(t, barcode, idSuc, idm, iu, sommes))
          return false;
        ecrireLigne(t);
        return true;
      },
      [&](Executor& t) {
        if (retenir(t)) sommes = EcritureStock::preparerSousVerrou(t, barcode, idSuc, idm, iu);
        ecrireLigne(t);
      });
  if (!pris) return std::nullopt;
  return n;
}

}  // namespace serverApi
