#include "depenses/approvision_caisse.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include "core/comptes_paiement.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/textes_recents.h"
#include "core/une_fois.h"
#include "depenses/numero_bon.h"
#include "vente/ecriture_vente.h"

ContexteApprovision ContexteApprovision::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  ContexteApprovision c;
  c.online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  c.email = p.texte(QStringLiteral("email"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.idm = p.texte(QStringLiteral("idm"));
  c.idsuc = p.texte(QStringLiteral("idsuc"));
  return c;
}

namespace approvisionCaisse {
namespace {

QStringList textes(const QJsonValue& data) {
  QStringList l;
  for (const QJsonValue& v : data.toArray()) l << serveur::texte(v);
  return l;
}

QStringList suggestionsLocales(const QString& sql, const QString& texte, const ContexteApprovision& ctx) {
  QStringList l;
  for (const Row& r : DatabaseService::instance().rawQuery(
           sql, {QString(QLatin1Char('%') + texte + QLatin1Char('%')), ctx.idm, ctx.idsuc}))
    l << enTexte::valeur(r.value(QStringLiteral("v")));
  return l;
}

ChampsFormulaire champs(const QString& cle, const QString& valeur) { return {{cle, valeur}}; }

Rows lignesEnLigne(const QJsonObject& o) {
  Rows lignes;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
    Row l = v.toObject().toVariantMap();
    bool ok = false;
    const qint64 id = l.value(QStringLiteral("id")).toString().toLongLong(&ok);
    l.insert(QStringLiteral("id"), ok ? id : 0);
    l.insert(QStringLiteral("montant"), lecteurNombre::champ(l, "montant"));
    lignes << l;
  }
  return lignes;
}

// Columns of the full row, for the voucher.
const char* const kColonnes =
    "id, date_operation, montant, devise, caisse, nom_caissier, provenance, nom_provenance, libelle, client, "
    "iu, mode_paiement";

// A branch may hold tens of thousands of entries: each is read in place into its card, without a map.
// Those of one day, the last recorded first: the list index's own order, no sort.
QList<EntreeCaisse> lireLocal(const ContexteApprovision& ctx) {
  QList<EntreeCaisse> entrees;
  TextesRecents textes(7);
  DatabaseService::instance().parcourir(
      QStringLiteral("SELECT id, iu, date_operation, montant, devise, nom_caissier, libelle FROM "
                     "approvisionner_caisse WHERE idm = ? AND id_suc = ? AND status = ? ORDER BY "
                     "date_operation DESC, id DESC"),
      {ctx.idm, ctx.idsuc, QStringLiteral("0")}, [&](const ColonnesLues& l) {
        EntreeCaisse e;
        e.id = l.valeur(0).toLongLong();
        e.iu = textes.lire(l, 1);
        e.dateOperation = textes.lire(l, 2);
        e.montant = l.valeur(3);
        e.devise = textes.lire(l, 4);
        e.nomCaissier = textes.lire(l, 5);
        e.libelle = textes.lire(l, 6);
        e.sansLibelle = !l.texte(6) && l.valeur(6).isNull();
        entrees.append(std::move(e));
      });
  return entrees;
}

void marquerSupprimee(qint64 id) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  DatabaseService::instance().update(
      kTable,
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("id = ?"), {id});
}

// True when the customer was new to the branch.
bool enregistrerLocal(const ContexteApprovision& ctx, Row ligne) {
  auto& db = DatabaseService::instance();
  const QString client = enTexte::valeur(ligne.value(QStringLiteral("client")));
  ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
  bool clientAjoute = false;
  db.transaction([&](Executor& ex) {
    if (!client.isEmpty() &&
        ex.rawQuery(
              QStringLiteral("SELECT 1 FROM clients WHERE client = ? AND idm = ? AND id_suc = ? LIMIT 1"),
              {client, ctx.idm, ctx.idsuc})
            .isEmpty()) {
      ecritureVente::inscrireClient(ex, client, ctx.idm, ctx.idsuc, newIu(), {{"status", 0}});
      clientAjoute = true;
    }
    const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
    ex.insert(kTable, DatabaseService::filtrerColonnes(ex, kTable, ligne), Conflit::Replace);
  });
  return clientAjoute;
}

QCoro::Task<QStringList> suggestions(QString action, QString sql, QString texte, QString erreur) {
  if (texte.isEmpty()) co_return QStringList{};
  const ContexteApprovision ctx = ContexteApprovision::lire();
  try {
    if (ctx.online) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), ctx.idm},
                                    {QStringLiteral("id_suc"), ctx.idsuc},
                                    {QStringLiteral("query"), texte}};
      const QJsonObject o = co_await appelerLeServeur(action, champs);
      co_return textes(o.value(QStringLiteral("data")));
    }
    co_await DatabaseService::instance().database();
    co_return suggestionsLocales(sql, texte, ctx);
  } catch (const std::exception& e) {
    qWarning().noquote() << erreur + texteErreur(e);
    co_return QStringList{};
  }
}
}  // namespace

const QStringList& devises() { return devisesEntreprise::toutes(); }

const QStringList& categoriesLocales() {
  static const QStringList c{QStringLiteral("Entrée"), QStringLiteral("Solde"),
                             QStringLiteral("Paiement Facture")};
  return c;
}

void entretenir() {
  auto& p = PreferencesStore::instance();
  if (p.getBool(QStringLiteral("rename_libelle")).value_or(false)) return;
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
    DatabaseService::instance().rawUpdate(
        QStringLiteral("UPDATE approvisionner_caisse SET nom_provenance = libelle"));
    p.setBool(QStringLiteral("rename_libelle"), true);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Copie des libellés : ") + texteErreur(e);
  }
}

QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire parametres) {
  parametres.prepend({QStringLiteral("action"), action});
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, parametres, horloge::delaiMs(kDelaiMs));
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  r.leverSiEchec();
  const QJsonDocument d = QJsonDocument::fromJson(r.corps);
  if (!d.isObject()) throw ErreurMeruva(QStringLiteral("Erreur API"));
  const QJsonObject o = d.object();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur API") : m);
  }
  co_return o;
}

QCoro::Task<QStringList> chargerModesPaiement(ContexteApprovision ctx) {
  QStringList modes;
  try {
    if (ctx.online) {
      const QJsonObject o = co_await appelerLeServeur(
          QStringLiteral("get_payment_modes"), approvisionCaisse::champs(QStringLiteral("idm"), ctx.idm));
      for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray())
        modes << serveur::texte(v.toObject().value(QStringLiteral("compte")));
    } else {
      co_await DatabaseService::instance().database();
      modes = comptesPaiement::noms(ctx.idm);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement modes paiement: ") + texteErreur(e);
    modes.clear();
  }
  if (modes.isEmpty()) modes << QStringLiteral("Cash");
  co_return modes;
}

QCoro::Task<QStringList> _loadLibelles(ContexteApprovision ctx) {
  if (!ctx.online) co_return categoriesLocales();
  try {
    const QJsonObject o = co_await appelerLeServeur(QStringLiteral("get_libelles"), ChampsFormulaire());
    co_return textes(o.value(QStringLiteral("data")));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement libelles: ") + texteErreur(e);
    co_return categoriesLocales();
  }
}

QCoro::Task<QList<EntreeCaisse>> _fetchApprovisionnements(ContexteApprovision ctx) {
  if (ctx.online) {
    ChampsFormulaire champs = approvisionCaisse::champs(QStringLiteral("idm"), ctx.idm);
    champs.append({QStringLiteral("id_suc"), ctx.idsuc});
    const QJsonObject o = co_await appelerLeServeur(QStringLiteral("get_approvisionnements"), champs);
    QList<EntreeCaisse> entrees;
    for (const Row& l : lignesEnLigne(o)) entrees << entreeDe(l);
    co_return entrees;
  }
  co_await DatabaseService::instance().database();
  co_return lireLocal(ctx);
}

QString montantBrut(const QVariant& montant) {
  if (montant.isNull() || !montant.isValid()) return QString();
  const std::optional<double> v = lecteurNombre::valeur(montant);
  if (!v) return montant.toString();
  QString t = QString::number(*v, 'f', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
  return t;
}

EntreeCaisse entreeDe(const Row& l) {
  EntreeCaisse e;
  e.id = l.value(QStringLiteral("id")).toLongLong();
  e.montant = l.value(QStringLiteral("montant"));
  e.iu = enTexte::champ(l, "iu");
  e.dateOperation = enTexte::champ(l, "date_operation");
  e.devise = enTexte::champ(l, "devise");
  e.nomCaissier = enTexte::champ(l, "nom_caissier");
  const QVariant libelle = l.value(QStringLiteral("libelle"));
  e.libelle = enTexte::valeur(libelle);
  e.sansLibelle = libelle.isNull();
  e.serveur = l;
  return e;
}

Row ligneDe(const EntreeCaisse& e) {
  if (!e.serveur.isEmpty()) return e.serveur;
  return {{QStringLiteral("id"), e.id},
          {QStringLiteral("iu"), e.iu},
          {QStringLiteral("date_operation"), e.dateOperation},
          {QStringLiteral("montant"), e.montant},
          {QStringLiteral("devise"), e.devise},
          {QStringLiteral("nom_caissier"), e.nomCaissier},
          {QStringLiteral("libelle"), e.sansLibelle ? QVariant() : QVariant(e.libelle)}};
}

Row ligneComplete(const ContexteApprovision& ctx, const EntreeCaisse& e) {
  if (!ctx.online && e.serveur.isEmpty()) {
    const Rows r =
        DatabaseService::instance().rawQuery(QStringLiteral("SELECT ") + QString::fromLatin1(kColonnes) +
                                                 QStringLiteral(" FROM approvisionner_caisse WHERE id = ?"),
                                             {e.id});
    if (!r.isEmpty()) return r.first();
  }
  return ligneDe(e);
}

QString cleRecherche(const EntreeCaisse& e) {
  // The separator keeps a text from matching across two fields.
  const QChar sep(0x1F);
  QString t = e.libelle;
  t += sep;
  t += e.dateOperation;
  t += sep;
  t += montantBrut(e.montant);
  t += sep;
  t += e.devise;
  return t.toLower();
}

bool correspond(const EntreeCaisse& e, const QString& recherche) {
  return recherche.isEmpty() || cleRecherche(e).contains(recherche);
}

QCoro::Task<> supprimer(ContexteApprovision ctx, qint64 id) {
  if (ctx.online) {
    ChampsFormulaire champs = approvisionCaisse::champs(QStringLiteral("id"), QString::number(id));
    champs.append({QStringLiteral("idm"), ctx.idm});
    co_await appelerLeServeur(QStringLiteral("delete_approvision"), champs);
    co_return;
  }
  co_await DatabaseService::instance().database();
  marquerSupprimee(id);
}

QCoro::Task<QStringList> _searchClients(QString texte) {
  return suggestions(
      QStringLiteral("search_clients"),
      QStringLiteral("SELECT client AS v FROM clients WHERE client LIKE ? AND idm = ? AND id_suc = ? "
                     "LIMIT 5"),
      texte, QStringLiteral("Erreur recherche clients: "));
}

QCoro::Task<QStringList> _searchProvenances(QString texte) {
  return suggestions(QStringLiteral("search_provenances"),
                     QStringLiteral("SELECT DISTINCT nom_provenance AS v FROM approvisionner_caisse WHERE "
                                    "nom_provenance LIKE ? AND idm = ? AND id_suc = ? LIMIT 5"),
                     texte, QStringLiteral("Erreur recherche provenances: "));
}

bool numeroExiste(const QString& iu) {
  return !DatabaseService::instance()
              .rawQuery(QStringLiteral("SELECT id FROM approvisionner_caisse WHERE iu = ? LIMIT 1"), {iu})
              .isEmpty();
}

QCoro::Task<QString> enregistrer(ContexteApprovision ctx, Row ligne) {
  if (ctx.online) {
    ligne = numeroBon::marquer(std::move(ligne));
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(ligne)).toJson(QJsonDocument::Compact);
    // The firm travels as the sender's own field too: the server files the row under its sender.
    ChampsFormulaire champs = approvisionCaisse::champs(QStringLiteral("data"), QString::fromUtf8(json));
    champs.prepend({QStringLiteral("action"), QStringLiteral("add_approvision")});
    champs.append({QStringLiteral("idm"), ctx.idm});
    // The route decides the voucher's number for the firm, saying where and by whom when it is taken.
    uneFois::signer(champs);
    // Without its voucher number and key: entered again in a new sheet after a cut, it is the same entry.
    Row contenu = ligne;
    contenu.remove(QStringLiteral("iu"));
    contenu.remove(QLatin1String(evenementRefuse::kColonne));
    const QString e = operationUnique::empreinte(
        kChemin, {{QStringLiteral("data"),
                   QString::fromUtf8(
                       QJsonDocument(QJsonObject::fromVariantMap(contenu)).toJson(QJsonDocument::Compact))}});
    try {
      co_await operationUnique::ecrireSansCle(kChemin, std::move(champs), e, kDelaiMs);
    } catch (const ErreurMeruva& x) {
      if (!numeroBon::estRefus(uneFois::kNumeroBonEntree, x.message())) throw;
      co_return x.message();
    }
    co_return QString();
  }
  const numeroBon::Prise prise = co_await numeroBon::prendre(uneFois::kNumeroBonEntree, std::move(ligne));
  if (!prise.refus.isEmpty()) co_return prise.refus;
  uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
  approvisionCaisse::enregistrerLocal(ctx, prise.ligne);
  rendu.fait();
  co_return QString();
}
}  // namespace approvisionCaisse
