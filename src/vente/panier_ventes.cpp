#include "vente/panier_ventes.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_session.h"
#include "core/preferences_store.h"
#include "core/recherche_trigrammes.h"
#include "core/serveur_client.h"
#include "stock/stock_service.h"
#include "vente/contexte_vente.h"
#include "vente/ecriture_vente.h"
#include "vente/ligne_vente.h"

const QString PanierVentes::kCheminVentes = QStringLiteral("/meruva/mob/api_ventes.php");
const QString PanierVentes::kCheminProduits = QStringLiteral("/meruva/mob/api_produits.php");
const QString PanierVentes::kTexteDelai =
    QStringLiteral("Le serveur ne répond pas (délai dépassé). Vérifiez votre connexion.");

namespace nombresVente {
double toDouble(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

const QStringList& colonnesProduit() {
  static const QStringList c{QStringLiteral("qte"),     QStringLiteral("pa"),
                             QStringLiteral("pv"),      QStringLiteral("tva"),
                             QStringLiteral("remise"),  QStringLiteral("qte_par_gros"),
                             QStringLiteral("pv_gros"), QStringLiteral("prix_gros")};
  return c;
}

const QStringList& colonnesLigne() {
  static const QStringList c{QStringLiteral("qte"),       QStringLiteral("qte_vente"),
                             QStringLiteral("pa"),        QStringLiteral("pv"),
                             QStringLiteral("tva"),       QStringLiteral("remise"),
                             QStringLiteral("tot_pa"),    QStringLiteral("tot_pv"),
                             QStringLiteral("prix_gros"), QStringLiteral("qte_par_gros")};
  return c;
}

}  // namespace nombresVente

namespace {
using nombresVente::toDouble;

qint64 idProduitDe(const QVariant& v) {
  bool ok = false;
  const qint64 id = v.toString().trimmed().toLongLong(&ok);
  if (!ok) throw ErreurMeruva(QStringLiteral("Identifiant de produit invalide : ") + v.toString());
  return id;
}

const QString& conditionListable() {
  static const QString c =
      QStringLiteral("idm = ? AND id_suc = ? AND status = '0' AND nature != 'Consommable'");
  return c;
}

// Where the open basket of the user lies.
const QString& conditionPanier() {
  static const QString c = QStringLiteral("status = '3' AND idm = ? AND id_suc = ? AND facture = ?");
  return c;
}

// A price or quantity the server sent that is no number refuses the whole answer: read as 0 it would
// reach the basket, the sale row and the stock.
Rows rowsDe(const QJsonValue& v, const QStringList& nombres) {
  Rows rows;
  for (const QJsonValue& e : v.toArray()) {
    Row r = e.toObject().toVariantMap();
    nombresRecus::exigerLigne(r, nombres);
    rows << r;
  }
  return rows;
}

}  // namespace

// The cart refuses a second write while one runs, and is free again however the write ends.
class PanierVentes::Occupation {
 public:
  explicit Occupation(bool& occupe) : _occupe(occupe) { _occupe = true; }
  ~Occupation() { _occupe = false; }
  Occupation(const Occupation&) = delete;
  Occupation& operator=(const Occupation&) = delete;

 private:
  bool& _occupe;
};

ReglagesVentes ReglagesVentes::depuisPreferences() {
  ReglagesVentes r;
  r.enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
  const PreferencesSession session = PreferencesSession::lire();
  r.idm = session.idm;
  r.idSuc = session.idSuc;
  r.idUser = session.id;
  return r;
}

PanierVentes::PanierVentes(ReglagesVentes reglages) : _r(std::move(reglages)) {}

ChampsFormulaire PanierVentes::champsBasket() const {
  return {{QStringLiteral("idm"), _r.idm},
          {QStringLiteral("id_suc"), _r.idSuc},
          {QStringLiteral("facture"), _r.idUser}};
}

// ---------------------------------------------------------------------------------------------
// Gateway

QCoro::Task<QJsonValue> PanierVentes::appelerLeServeur(QString action, ChampsFormulaire champs,
                                                       bool idempotent) {
  if (!_r.enLigne) throw ErreurMeruva(QStringLiteral("Mode hors ligne"));
  auto garde = shared_from_this();
  const QString prefixe = QStringLiteral("[API ventes] ") + action;
  ChampsFormulaire envoi{{QStringLiteral("action"), action}};
  envoi += champs;
  QElapsedTimer chrono;
  chrono.start();
  const ReponseServeur r = co_await ApiHttp::post(kCheminVentes, envoi, horloge::delaiMs(kDelaiApiMs));
  if (r.echec == EchecServeur::DelaiDepasse) {
    qInfo().noquote() << prefixe + QStringLiteral(" -> TIMEOUT");
    if (!idempotent) throw ErreurMeruva(kTexteDelai);
    qInfo().noquote() << prefixe + QStringLiteral(" -> second essai, même identifiant");
    co_return co_await appelerLeServeur(action, champs, false);
  }
  qInfo().noquote() << prefixe +
                           QStringLiteral(" -> status %1 (%2 ms)").arg(r.statutHttp).arg(chrono.elapsed());
  QString echec;
  if (r.statutHttp == 0) {
    echec = r.texteEchec();
  } else if (r.statutHttp != 200) {
    echec = QStringLiteral("HTTP %1").arg(r.statutHttp);
  } else {
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (doc.isArray()) co_return doc.array();
    const QJsonObject o = doc.object();
    if (doc.isObject() && serveur::status(o)) co_return o;
    qInfo().noquote() << prefixe + QStringLiteral(" -> erreur serveur: ") + r.texte();
    echec =
        doc.isObject() && !serveur::message(o).isEmpty() ? serveur::message(o) : QStringLiteral("Erreur API");
  }
  qInfo().noquote() << prefixe + QStringLiteral(" -> exception: ") + echec;
  throw ErreurMeruva(echec);
}

// ---------------------------------------------------------------------------------------------
// Product list

QCoro::Task<PanierVentes::Page> PanierVentes::premierePage() {
  auto garde = shared_from_this();
  Page p;
  if (_r.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), _r.idm},
                                  {QStringLiteral("id_suc"), _r.idSuc},
                                  {QStringLiteral("page"), QStringLiteral("0")},
                                  {QStringLiteral("pageSize"), QString::number(kTaillePage)}};
    const QJsonValue v = co_await appelerLeServeur(QStringLiteral("get_produits"), champs);
    p.lignes = rowsDe(v.toObject().value(QStringLiteral("data")), nombresVente::colonnesProduit());
    p.resteAcharger = p.lignes.size() == kTaillePage;
    co_return p;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Whether any product is listable: the count itself is never shown.
  const Rows n = db->rawQuery(QStringLiteral("SELECT EXISTS(SELECT 1 FROM produits WHERE ") +
                                  conditionListable() + QStringLiteral(") AS n"),
                              {_r.idm, _r.idSuc});
  p.resteAcharger = !n.isEmpty() && n.first().value(QStringLiteral("n")).toLongLong() > 0;
  p.lignes = co_await page(0);
  co_return p;
}

QCoro::Task<Rows> PanierVentes::page(int numero) {
  auto garde = shared_from_this();
  if (_r.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), _r.idm},
                                  {QStringLiteral("id_suc"), _r.idSuc},
                                  {QStringLiteral("page"), QString::number(numero)},
                                  {QStringLiteral("pageSize"), QString::number(kTaillePage)}};
    const QJsonValue v = co_await appelerLeServeur(QStringLiteral("get_produits"), champs);
    co_return rowsDe(v.toObject().value(QStringLiteral("data")), nombresVente::colonnesProduit());
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM produits WHERE ") + conditionListable() +
          QStringLiteral(" ORDER BY qte DESC, produit COLLATE NOCASE ASC LIMIT ? OFFSET ?"),
      {_r.idm, _r.idSuc, kTaillePage, numero * kTaillePage});
}

QCoro::Task<Rows> PanierVentes::rechercher(QString texte) {
  auto garde = shared_from_this();
  if (_r.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), _r.idm},
                                  {QStringLiteral("id_suc"), _r.idSuc},
                                  {QStringLiteral("query"), texte}};
    const QJsonValue v = co_await appelerLeServeur(QStringLiteral("search_produits"), champs);
    co_return rowsDe(v.toObject().value(QStringLiteral("data")), nombresVente::colonnesProduit());
  }
  Executor* db = co_await DatabaseService::instance().database();
  const rechercheTrigrammes::RechercheProduits r = rechercheTrigrammes::rechercheProduits(*db, texte);
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM produits WHERE ") + conditionListable() + r.condition +
          QStringLiteral(" ORDER BY ") + r.rang + QStringLiteral(", produit COLLATE NOCASE ASC LIMIT ?"),
      QVariantList{_r.idm, _r.idSuc} + r.arguments + r.argumentsRang + QVariantList{kLimiteRecherche});
}

Rows PanierVentes::lignesDelta(Executor& db, const QString& idm, const QString& idSuc,
                               const QStringList& barcodes) {
  if (barcodes.isEmpty()) return {};
  QStringList marques(barcodes.size(), QStringLiteral("?"));
  QVariantList args{idm, idSuc};
  for (const QString& b : barcodes) args << b;
  return db.rawQuery(
      QStringLiteral("SELECT barcode, qte, pv, pa, produit, status FROM produits WHERE idm = ? "
                     "AND id_suc = ? AND barcode IN (") +
          marques.join(QLatin1Char(',')) + QLatin1Char(')'),
      args);
}

// ---------------------------------------------------------------------------------------------
// Figures

void PanierVentes::appliquerEcartTotauxLocaux(std::optional<bool> ligneEnPlus, const QString& devise,
                                              double montant, double remise) {
  _totaux[devise] = _totaux.value(devise, 0.0) + montant - remise;
  if (!ligneEnPlus) return;
  if (*ligneEnPlus)
    ++_nbLignes;
  else
    _nbLignes = std::clamp(_nbLignes - 1, 0, 999999);
}

QMap<QString, double> PanierVentes::chercherTotauxParDevise(Executor& db, const ReglagesVentes& r) {
  QMap<QString, double> totaux;
  for (const Row& l : db.rawQuery(QStringLiteral("SELECT devise, SUM(tot_pv + tva)-SUM(remise) AS total FROM "
                                                 "ventes WHERE ") +
                                      conditionPanier() + QStringLiteral(" GROUP BY devise"),
                                  {r.idm, r.idSuc, r.idUser}))
    totaux.insert(l.value(QStringLiteral("devise")).toString(), toDouble(l.value(QStringLiteral("total"))));
  return totaux;
}

QCoro::Task<> PanierVentes::chargerTotalVentes() {
  auto garde = shared_from_this();
  try {
    if (_r.enLigne) {
      const QJsonValue v = co_await appelerLeServeur(QStringLiteral("get_totals_by_devise"), champsBasket());
      QMap<QString, double> totaux;
      const QJsonValue t = v.toObject().value(QStringLiteral("totals"));
      if (t.isObject()) {
        const QJsonObject o = t.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
          totaux.insert(it.key(), nombresRecus::exiger(it.value(), it.key()));
      }
      _totaux = totaux;
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      _totaux = chercherTotauxParDevise(*db, _r);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur loadTotalVentes: ") + texteErreur(e);
  }
}

ComptageVentes PanierVentes::comptage() {
  return {[this] {
            return ComptageVentes::Garde{{}, shared_from_this()};
          },
          [this]() -> QCoro::Task<std::optional<double>> {
            if (_r.enLigne) {
              const QJsonValue v =
                  co_await appelerLeServeur(QStringLiteral("get_ventes_count"), champsBasket());
              co_return double(ComptageVentes::compteRecu(v.toObject().value(QStringLiteral("count"))));
            }
            Executor* db = co_await DatabaseService::instance().database();
            const Rows r = db->rawQuery(QStringLiteral("SELECT COUNT(*) as count FROM ventes WHERE ") +
                                            conditionPanier() + QStringLiteral(" AND qte>0"),
                                        {_r.idm, _r.idSuc, _r.idUser});
            co_return r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
          },
          [this](double n) { _nbLignes = int(n); }, QStringLiteral("Erreur getSalesCount: ")};
}

QCoro::Task<> PanierVentes::chargerStatsVentesPourIds(QList<qint64> ids) {
  if (ids.isEmpty()) co_return;
  auto garde = shared_from_this();
  try {
    QHash<qint64, FiguresVente> trouves;
    if (_r.enLigne) {
      QStringList textes;
      for (qint64 id : ids) textes << QString::number(id);
      const ChampsFormulaire champs{{QStringLiteral("idm"), _r.idm},
                                    {QStringLiteral("id_suc"), _r.idSuc},
                                    {QStringLiteral("ids"), textes.join(QLatin1Char(','))},
                                    {QStringLiteral("facture"), _r.idUser}};
      const QJsonValue v = co_await appelerLeServeur(QStringLiteral("get_ventes_stats_batch"), champs);
      for (const QJsonValue& e : v.toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject o = e.toObject();
        bool ok = false;
        const qint64 id = serveur::texte(o.value(QStringLiteral("id_produit"))).trimmed().toLongLong(&ok);
        if (!ok) continue;
        trouves.insert(
            id,
            {nombresRecus::exiger(o.value(QStringLiteral("totalCount")), QStringLiteral("totalCount")),
             nombresRecus::exiger(o.value(QStringLiteral("remise")), QStringLiteral("remise")),
             nombresRecus::exiger(o.value(QStringLiteral("totalMontant")), QStringLiteral("totalMontant"))});
      }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      QStringList marques(ids.size(), QStringLiteral("?"));
      QVariantList args{_r.idm, _r.idSuc, _r.idUser};
      for (qint64 id : ids) args << id;
      for (const Row& l : db->rawQuery(
               QStringLiteral(
                   "SELECT id_produit, SUM(qte) AS totalCount, SUM(remise) AS Remise, SUM(tot_pv + tva) "
                   "AS totalMontant FROM ventes WHERE ") +
                   conditionPanier() + QStringLiteral(" AND id_produit IN (") +
                   marques.join(QLatin1Char(',')) + QStringLiteral(") GROUP BY id_produit"),
               args)) {
        bool ok = false;
        const qint64 id = l.value(QStringLiteral("id_produit")).toString().trimmed().toLongLong(&ok);
        if (!ok) continue;
        trouves.insert(
            id, {toDouble(l.value(QStringLiteral("totalCount"))), toDouble(l.value(QStringLiteral("Remise"))),
                 toDouble(l.value(QStringLiteral("totalMontant")))});
      }
    }
    // A product asked for without basket line has none any more (its sale was saved, or removed).
    for (qint64 id : ids) _stats.remove(id);
    for (auto it = trouves.cbegin(); it != trouves.cend(); ++it) _stats.insert(it.key(), it.value());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargerStatsVentesPourIds: ") + texteErreur(e);
  }
}

QCoro::Task<> PanierVentes::chargerFigures(QList<qint64> ids) {
  auto garde = shared_from_this();
  co_await chargerStatsVentesPourIds(ids);
  co_await lireNombreVentes();
  co_await chargerTotalVentes();
}

QCoro::Task<Rows> PanierVentes::lignesPanier() {
  auto garde = shared_from_this();
  Rows lignes;
  if (_r.enLigne) {
    const QJsonValue v = co_await appelerLeServeur(QStringLiteral("get_ventes_list"), champsBasket());
    lignes = rowsDe(v.toObject().value(QStringLiteral("data")), nombresVente::colonnesLigne());
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = db->rawQuery(QStringLiteral("SELECT * FROM ventes WHERE ") + conditionPanier(),
                          {_r.idm, _r.idSuc, _r.idUser});
  }
  for (Row& l : lignes)
    for (const char* c : {"qte", "pv", "pa", "tva", "remise"})
      l.insert(QLatin1String(c), toDouble(l.value(QLatin1String(c))));
  co_return lignes;
}

// ---------------------------------------------------------------------------------------------
// Adding

bool PanierVentes::lotsActifs(const QString& nature) {
  return preference::estOui("gerer_les_produits_avec_date_expiration") &&
         nature == QLatin1String("Produit") && !preference::estOui("vendre_sans_stock");
}

double PanierVentes::quantiteDuPas() {
  const QString pas = preference::texte("quantite_vente");
  if (pas == QLatin1String("zero5")) return 0.5;
  if (pas == QLatin1String("zero25")) return 0.25;
  return 1;
}

QString PanierVentes::refusTape(const Row& produit) {
  if (enTexte::champ(produit, "nature") != QLatin1String("Produit")) return {};
  if (lecteurNombre::champ(produit, "qte") <= 0 && !preference::estOui("vendre_sans_stock") &&
      !preference::estOui("vente_stock_insuffisant"))
    return QStringLiteral("Quantité insuffisante dans le stock");
  return {};
}

QCoro::Task<EcritureVente> PanierVentes::ajouter(Row produit, std::optional<double> quantite) {
  EcritureVente resultat;
  if (_occupe) co_return resultat;
  auto garde = shared_from_this();
  const Occupation occupation(_occupe);
  const double q = quantite.value_or(quantiteDuPas());
  const qint64 id = idProduitDe(produit.value(QStringLiteral("id")));
  produit.insert(QStringLiteral("id"), id);
  const QString nature = enTexte::champ(produit, "nature");
  const double pv = lecteurNombre::champ(produit, "pv");
  const double t = lecteurNombre::champ(produit, "tva") * pv / 100.0;
  const double remise = lecteurNombre::champ(produit, "remise");
  const Row ligne = LigneVente::nouvelleLignePanier(produit, q, ContexteVente::depuisPreferences());
  const bool etaitLa = chiffresPour(id).totalCount > 0;
  const bool lots = lotsActifs(nature);
  if (_r.enLigne) {
    resultat.nouveauStock = co_await ajouterEnLigne(produit, ligne, q, lots);
    if (nature != QLatin1String("Produit")) resultat.nouveauStock.reset();
  } else {
    resultat.nouveauStock = ajouterLocal(produit, ligne, q, lots);
  }
  FiguresVente& f = _stats[id];
  f.totalCount += q;
  f.Remise += remise * q;
  f.totalMontant += pv * q + t * q;
  appliquerEcartTotauxLocaux(etaitLa ? std::nullopt : std::optional<bool>(true),
                             enTexte::champ(produit, "devise"), pv * q + t * q, remise * q);
  resultat.fait = true;
  co_return resultat;
}

QCoro::Task<std::optional<double>> PanierVentes::ajouterEnLigne(Row produit, Row ligne, double q, bool lots) {
  auto garde = shared_from_this();
  QList<AllocationLot> parts{AllocationLot{QString(), QString(), q}};
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  if (lots && !barcode.isEmpty()) {
    try {
      const QList<LotRestant> restants =
          co_await lotsRestantsEnLigne(barcode, lecteurNombre::champ(produit, "qte"));
      if (!restants.isEmpty())
        parts = LotService::allouer(restants,
                                    preference::texte("ordre_lots_vente", QStringLiteral("croissant")), q);
    } catch (const std::exception& e) {
      // The quantity then goes on one line without lot.
      qWarning().noquote() << QStringLiteral("Lots en ligne indisponibles: ") + texteErreur(e);
    }
  }
  const double pa = lecteurNombre::champ(produit, "pa"), pv = lecteurNombre::champ(produit, "pv");
  const double remise = lecteurNombre::champ(produit, "remise"),
               t = lecteurNombre::champ(produit, "tva") * pv / 100.0;
  QJsonObject derniere;
  for (const AllocationLot& a : parts) {
    Row l = ligne;
    l.insert(QStringLiteral("iu"), newIu(PreferencesStore::instance().texte(QStringLiteral("id"))));
    l.insert(QStringLiteral("qte"), a.quantite);
    l.insert(QStringLiteral("qte_vente"), a.quantite);
    l.insert(QStringLiteral("remise"), remise * a.quantite);
    l.insert(QStringLiteral("tot_pa"), pa * a.quantite);
    l.insert(QStringLiteral("tot_pv"), pv * a.quantite);
    l.insert(QStringLiteral("tva"), t * a.quantite);
    l.insert(QStringLiteral("numero_lot"), a.numeroLot);
    l.insert(QStringLiteral("date_expiration"), a.dateExpiration);
    const ChampsFormulaire champs{{QStringLiteral("data"), serveur::texte(LigneVente::formeEnLigne(l))}};
    derniere = (co_await appelerLeServeur(QStringLiteral("add_vente"), champs, true)).toObject();
  }
  if (derniere.contains(QStringLiteral("new_stock")))
    co_return nombresRecus::exiger(derniere.value(QStringLiteral("new_stock")), QStringLiteral("new_stock"));
  co_return std::nullopt;
}

std::optional<double> PanierVentes::ajouterLocal(const Row& produit, const Row& ligne, double q, bool lots) {
  const QString nature = enTexte::champ(produit, "nature");
  const bool stock = nature == QLatin1String("Produit") && !preference::estOui("vendre_sans_stock");
  const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const QString ordre = preference::texte("ordre_lots_vente", QStringLiteral("croissant"));
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  std::optional<double> nouveau;
  DatabaseService::instance().transaction([&](Executor& tx) {
    if (stock) StockService::ensureReportInitial(tx, barcode, _r.idSuc, _r.idm);
    QList<AllocationLot> parts{AllocationLot{QString(), QString(), q}};
    if (lots && !barcode.isEmpty()) {
      const QList<LotRestant> restants =
          LotService::lotsRestants(tx, barcode, _r.idSuc, _r.idm, lecteurNombre::champ(produit, "qte"));
      if (!restants.isEmpty()) parts = LotService::allouer(restants, ordre, q);
    }
    for (const AllocationLot& a : parts) {
      const Rows existante = tx.rawQuery(
          QStringLiteral(
              "SELECT id, qte FROM ventes WHERE id_produit = ? AND status = ? AND COALESCE(numero_lot, "
              "'') = ? AND idm = ? AND id_suc = ? AND facture = ? LIMIT 1"),
          {id, LigneVente::kPanier, a.numeroLot, _r.idm, _r.idSuc, _r.idUser});
      if (existante.isEmpty()) {
        Row l = ligne;
        l.insert(QStringLiteral("iu"), newIu(_r.idUser));
        const Row valeurs = LigneVente::valeursAugmentees(produit, a.quantite);
        for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) l.insert(it.key(), it.value());
        l.insert(QStringLiteral("numero_lot"), a.numeroLot);
        l.insert(QStringLiteral("date_expiration"), a.dateExpiration);
        ecritureVente::ajouterLignePanier(
            tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), l), Conflit::Replace);
      } else {
        const double s = lecteurNombre::champ(existante.first(), "qte") + a.quantite;
        Row maj = LigneVente::valeursAugmentees(produit, s);
        maj.insert(QStringLiteral("etat"), QStringLiteral("no"));
        ecritureVente::changerLignesPanier(tx, maj, QStringLiteral("id = ?"),
                                           {existante.first().value(QStringLiteral("id"))});
      }
    }
    if (stock) nouveau = StockService::recomputeProduit(tx, barcode, _r.idSuc, _r.idm);
  });
  return nouveau;
}

QCoro::Task<QList<LotRestant>> PanierVentes::lotsRestantsEnLigne(QString barcode, double stock) {
  auto garde = shared_from_this();
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_lots")},
                                {QStringLiteral("idm"), _r.idm},
                                {QStringLiteral("id_suc"), _r.idSuc},
                                {QStringLiteral("barcode"), barcode},
                                {QStringLiteral("stock_total"), enTexte::decimal(stock)}};
  ReponseServeur r = co_await ApiHttp::post(kCheminProduits, champs, horloge::delaiMs(kDelaiApiMs));
  if (r.statutHttp == 0) r.leverSiEchec();
  QList<LotRestant> lots;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject() || !serveur::status(doc.object())) co_return lots;
  for (const QJsonValue& e : doc.object().value(QStringLiteral("data")).toArray()) {
    const QJsonObject o = e.toObject();
    double restant = nombresRecus::exiger(o.value(QStringLiteral("restant")), QStringLiteral("restant"));
    if (!std::isfinite(restant)) restant = 0;
    lots << LotRestant{serveur::texte(o.value(QStringLiteral("numero_lot"))),
                       serveur::texte(o.value(QStringLiteral("date_expiration"))), restant};
  }
  co_return lots;
}

QCoro::Task<QList<LotRestant>> PanierVentes::lotsPourEditeur(QString barcode, QString nature, double stock) {
  QList<LotRestant> offre;
  // "update_vente" carries no lot: an online-only device offers none rather than ignore a choice.
  if (_r.enLigne || !lotsActifs(nature) || barcode.isEmpty()) co_return offre;
  auto garde = shared_from_this();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    for (const LotRestant& l : LotService::lotsRestants(*db, barcode, _r.idSuc, _r.idm, stock))
      if (!l.numeroLot.isEmpty()) offre << l;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Lots du panier indisponibles: ") + texteErreur(e);
    offre.clear();
  }
  co_return offre;
}

// ---------------------------------------------------------------------------------------------
// Editing and removing

QCoro::Task<EcritureVente> PanierVentes::enregistrerProduitModifie(EditionLigne e) {
  EcritureVente resultat;
  if (_occupe) co_return resultat;
  auto garde = shared_from_this();
  const Occupation occupation(_occupe);
  const FiguresVente avant = chiffresPour(e.idProduit);
  const bool etaitLa = avant.totalCount > 0;
  const bool seraLa = e.quantite > 0;
  double montant = 0, remise = 0, retail = e.quantite;
  QString devise;
  std::optional<double> stock = e.stock;
  if (_r.enLigne) {
    const QString venteSansStock =
        preference::estOui("vendre_sans_stock") ? QStringLiteral("oui") : QStringLiteral("non");
    const ChampsFormulaire champs{
        {QStringLiteral("produit_id"), QString::number(e.idProduit)},
        {QStringLiteral("new_qte"), enTexte::decimal(e.quantite)},
        {QStringLiteral("new_remise"), enTexte::decimal(e.remise)},
        {QStringLiteral("new_pv"), enTexte::decimal(e.prix)},
        {QStringLiteral("idm"), _r.idm},
        {QStringLiteral("id_suc"), _r.idSuc},
        {QStringLiteral("apply_gros"), e.gros ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("facture"), _r.idUser},
        {QStringLiteral("controle_stock"), QStringLiteral("oui")},
        {QStringLiteral("vendre_sans_stock"), venteSansStock},
        {QStringLiteral("vente_stock_insuffisant"),
         preference::texte("vente_stock_insuffisant", QStringLiteral("non"))}};
    const QJsonObject o = (co_await appelerLeServeur(QStringLiteral("update_vente"), champs)).toObject();
    devise = serveur::texte(o.value(QStringLiteral("devise")));
    montant = nombresRecus::exiger(o.value(QStringLiteral("new_total_montant")),
                                   QStringLiteral("new_total_montant"));
    remise =
        nombresRecus::exiger(o.value(QStringLiteral("new_total_remise")), QStringLiteral("new_total_remise"));
    if (o.contains(QStringLiteral("new_stock")))
      stock = nombresRecus::exiger(o.value(QStringLiteral("new_stock")), QStringLiteral("new_stock"));
    // The answer carries no retail quantity: the figures keep retail units from the product's own ratio.
    if (e.gros && e.qteParGros > 0) retail = e.quantite * e.qteParGros;
  } else {
    const std::optional<double> recalcule = editerLocal(e, montant, remise, retail, devise);
    if (recalcule) stock = recalcule;
  }
  if (e.nature == QLatin1String("Produit")) resultat.nouveauStock = stock;
  if (seraLa) {
    _stats.insert(e.idProduit, {retail, remise, montant});
  } else {
    // The line is gone: the running total loses what it held, and gains nothing.
    _stats.remove(e.idProduit);
    montant = remise = 0;
  }
  if (devise.isEmpty() && !_totaux.isEmpty()) devise = _totaux.firstKey();
  std::optional<bool> compte;
  if (!etaitLa && seraLa) compte = true;
  if (etaitLa && !seraLa) compte = false;
  appliquerEcartTotauxLocaux(compte, devise, montant - avant.totalMontant, remise - avant.Remise);
  resultat.fait = true;
  co_return resultat;
}

std::optional<double> PanierVentes::editerLocal(const EditionLigne& e, double& montant, double& remise,
                                                double& retail, QString& devise) {
  std::optional<double> nouveau;
  DatabaseService::instance().transaction([&](Executor& tx) {
    const Rows produits = tx.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id = ?"), {e.idProduit});
    if (produits.isEmpty()) throw ErreurMeruva(QStringLiteral("Produit non trouvé"));
    const Row& p = produits.first();
    devise = enTexte::champ(p, "devise");
    const double qpg = lecteurNombre::champ(p, "qte_par_gros");
    const bool conversion = e.gros && qpg > 0;
    retail = conversion ? e.quantite * qpg : e.quantite;
    const double coutUnitaire =
        conversion ? lecteurNombre::champ(p, "pa") * qpg : lecteurNombre::champ(p, "pa");
    const double tva = lecteurNombre::champ(p, "tva") * e.prix / 100.0 * e.quantite;
    remise = e.quantite * e.remise;
    montant = e.quantite * e.prix + tva;

    const QDate jour = horloge::maintenant().date();
    const QString idUser = PreferencesStore::instance().texte(QStringLiteral("id"));
    Row l{{QStringLiteral("produit"), enTexte::champ(p, "produit")},
          {QStringLiteral("id_produit"), e.idProduit},
          {QStringLiteral("qte"), retail},
          {QStringLiteral("qte_vente"), e.quantite},
          {QStringLiteral("pa"), coutUnitaire},
          {QStringLiteral("pv"), e.prix},
          {QStringLiteral("mois"), jour.toString(formatsDate::kMois)},
          {QStringLiteral("annee"), jour.toString(formatsDate::kAnnee)},
          {QStringLiteral("id_categorie"), enTexte::champ(p, "id_categorie")},
          {QStringLiteral("facture"), idUser},
          {QStringLiteral("date_operation"), jour.toString(formatsDate::kJourStocke)},
          {QStringLiteral("remise"), remise},
          {QStringLiteral("tva"), tva},
          {QStringLiteral("user"), preference::texte("nom")},
          {QStringLiteral("status"), LigneVente::kPanier},
          {QStringLiteral("idm"), _r.idm},
          {QStringLiteral("id_suc"), _r.idSuc},
          {QStringLiteral("tot_pa"), coutUnitaire * e.quantite},
          {QStringLiteral("tot_pv"), e.quantite * e.prix},
          {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
          {QStringLiteral("operation"), QStringLiteral("Sortie")},
          {QStringLiteral("id_user"), preference::texte("email")},
          {QStringLiteral("iu"), newIu(idUser)},
          {QStringLiteral("barcode"), StockService::bcStr(p.value(QStringLiteral("barcode")))},
          {QStringLiteral("nature"), e.nature},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("unite_vente"), e.gros ? QStringLiteral("gros") : QStringLiteral("detail")},
          {QStringLiteral("pv_gros"), e.prix},
          {QStringLiteral("qte_par_gros"), qpg},
          {QStringLiteral("vendre_sans_stock"),
           preference::estOui("vendre_sans_stock") ? QStringLiteral("oui") : QStringLiteral("non")}};
    const bool produit = e.nature == QLatin1String("Produit");
    const QString barcode = StockService::bcStr(p.value(QStringLiteral("barcode")));
    const QVariantList cle{e.idProduit, _r.idm, _r.idSuc, idUser};
    const QString ouLignes =
        QStringLiteral("id_produit = ? AND status = '3' AND idm = ? AND id_suc = ? AND facture = ?");
    if (produit) StockService::ensureReportInitial(tx, barcode, _r.idSuc, _r.idm);
    if (lotsActifs(e.nature) && !barcode.isEmpty()) {
      ecritureVente::retirerLignesPanier(tx, ouLignes, cle);
      if (e.quantite > 0) {
        const double disponible = StockService::recomputeProduit(tx, barcode, _r.idSuc, _r.idm)
                                      .value_or(lecteurNombre::champ(p, "qte"));
        QList<AllocationLot> parts;
        if (e.lotForce && !e.lotForce->isEmpty()) {
          parts << AllocationLot{*e.lotForce, e.lotForceDate, retail};
        } else {
          const QList<LotRestant> restants =
              LotService::lotsRestants(tx, barcode, _r.idSuc, _r.idm, disponible);
          if (restants.isEmpty())
            parts << AllocationLot{QString(), QString(), retail};
          else
            parts = LotService::allouer(
                restants, preference::texte("ordre_lots_vente", QStringLiteral("croissant")), retail);
        }
        for (const AllocationLot& a : parts) {
          const double part = retail > 0 ? a.quantite / retail : 0;
          Row r = l;
          r.insert(QStringLiteral("iu"), newIu(idUser));
          r.insert(QStringLiteral("qte"), a.quantite);
          for (const char* c : {"qte_vente", "remise", "tot_pa", "tot_pv", "tva"})
            r.insert(QLatin1String(c), lecteurNombre::champ(l, c) * part);
          r.insert(QStringLiteral("numero_lot"), a.numeroLot);
          r.insert(QStringLiteral("date_expiration"), a.dateExpiration);
          ecritureVente::ajouterLignePanier(
              tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), r), Conflit::Replace);
        }
      }
    } else {
      const Rows lignes = tx.rawQuery(
          QStringLiteral("SELECT id FROM ventes WHERE ") + ouLignes + QStringLiteral(" ORDER BY id"), cle);
      if (e.quantite > 0) {
        if (lignes.isEmpty())
          ecritureVente::ajouterLignePanier(
              tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), l), Conflit::Replace);
        else
          ecritureVente::changerLignesPanier(
              tx, DatabaseService::filtrerColonnes(tx, QStringLiteral("ventes"), l), QStringLiteral("id = ?"),
              {lignes.first().value(QStringLiteral("id"))});
      } else if (!lignes.isEmpty()) {
        ecritureVente::retirerLignesPanier(tx, QStringLiteral("id = ?"),
                                           {lignes.first().value(QStringLiteral("id"))});
      }
    }
    if (produit) nouveau = StockService::recomputeProduit(tx, barcode, _r.idSuc, _r.idm);
  });
  return nouveau;
}

QCoro::Task<EcritureVente> PanierVentes::supprimerArticle(Row ligne) {
  EcritureVente resultat;
  if (_occupe) co_return resultat;
  auto garde = shared_from_this();
  const Occupation occupation(_occupe);
  const QVariant idLigne = ligne.value(QStringLiteral("id"));
  const QString devise = enTexte::champ(ligne, "devise");
  if (_r.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("vente_id"), idLigne.toString()},
                                  {QStringLiteral("idm"), _r.idm},
                                  {QStringLiteral("id_suc"), _r.idSuc}};
    const QJsonObject o = (co_await appelerLeServeur(QStringLiteral("delete_vente"), champs)).toObject();
    if (o.contains(QStringLiteral("new_stock")))
      resultat.nouveauStock =
          nombresRecus::exiger(o.value(QStringLiteral("new_stock")), QStringLiteral("new_stock"));
  } else {
    const bool produit = enTexte::champ(ligne, "nature") == QLatin1String("Produit");
    DatabaseService::instance().transaction([&](Executor& tx) {
      const Rows p = tx.rawQuery(QStringLiteral("SELECT barcode FROM produits WHERE id = ?"),
                                 {ligne.value(QStringLiteral("id_produit"))});
      const QString barcode =
          p.isEmpty() ? QString() : StockService::bcStr(p.first().value(QStringLiteral("barcode")));
      if (!p.isEmpty() && produit) StockService::ensureReportInitial(tx, barcode, _r.idSuc, _r.idm);
      ecritureVente::retirerLignesPanier(tx, QStringLiteral("id = ?"), {idLigne});
      if (!p.isEmpty() && produit)
        resultat.nouveauStock = StockService::recomputeProduit(tx, barcode, _r.idSuc, _r.idm);
    });
  }
  bool ok = false;
  const qint64 idProduit = ligne.value(QStringLiteral("id_produit")).toString().trimmed().toLongLong(&ok);
  _stats.remove(ok ? idProduit : -1);
  appliquerEcartTotauxLocaux(false, devise,
                             -(lecteurNombre::champ(ligne, "tot_pv") + lecteurNombre::champ(ligne, "tva")),
                             -lecteurNombre::champ(ligne, "remise"));
  resultat.fait = true;
  co_return resultat;
}
