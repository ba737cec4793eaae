#include "core/plafonds.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QtDebug>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/une_fois.h"

namespace plafonds {
namespace {
// As long as a once-only take: the answer comes or the device works offline.
constexpr int kDelaiMs = 8000;

// Read in place: every pushed row of a drawn table goes through it, several times.
bool valeurAdmise(const QString& valeur, const char* admises) {
  const QByteArrayView a(admises);
  const bool sauf = a.startsWith('!');
  bool dedans = false;
  for (qsizetype debut = sauf ? 1 : 0; !dedans && debut <= a.size();) {
    qsizetype fin = a.indexOf('|', debut);
    if (fin < 0) fin = a.size();
    const QByteArrayView v = a.sliced(debut, fin - debut);
    const bool ascii = std::all_of(v.begin(), v.end(), [](char c) { return uchar(c) < 0x80; });
    dedans = ascii ? valeur == QLatin1StringView(v) : valeur == QString::fromUtf8(v);
    debut = fin + 1;
  }
  return dedans != sauf;
}

// +1, -1 or 0 as the row's `sens` column says; 1 when the rows name no sens.
int sensDe(const Lignes& l, const QJsonObject& ligne) {
  if (!l.sens) return 1;
  const QString v = serveur::texte(ligne.value(QLatin1String(l.sens)));
  if (l.entrees && valeurAdmise(v, l.entrees)) return 1;
  if (l.sorties && valeurAdmise(v, l.sorties)) return -1;
  return 0;
}

// "'a','b'" of a declaration's constant "a|b".
QString enListeSql(const char* valeurs) {
  QStringList l;
  for (QString v : QString::fromUtf8(valeurs).split(QLatin1Char('|')))
    l << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  return l.join(QLatin1Char(','));
}

// "a+b-c" as its signed columns.
QList<QPair<int, QString>> termes(const char* expression) {
  QList<QPair<int, QString>> l;
  const QString e = QString::fromLatin1(expression);
  int signe = 1;
  QString nom;
  for (const QChar c : e + QLatin1Char('+')) {
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
      if (!nom.isEmpty()) l.append({signe, nom});
      nom.clear();
      signe = c == QLatin1Char('+') ? 1 : -1;
    } else {
      nom += c;
    }
  }
  return l;
}

// A term that is a whole number: what every row holds, whatever its columns.
std::optional<qint64> constante(const QString& terme) {
  bool ok = false;
  const qint64 n = terme.toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The detail entry's own fields, as SQL over the joined list.
QString champDetail(const char* champ) {
  return QStringLiteral("json_extract(detail.value, '$.%1')").arg(QLatin1String(champ));
}

bool excesConfirme(const Plafond& p, const QJsonObject& ligne) {
  return p.confirme && serveur::texte(ligne.value(QLatin1String(p.confirme))) == QLatin1String("oui");
}

// What an amount is multiplied by before it is rounded to cents: 1 for money.
double echelle(const Lignes& l) { return std::pow(10.0, l.decimales - 2); }

ChampsFormulaire base(const QString& action) {
  const PreferencesStore& p = PreferencesStore::instance();
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"))},
          {QStringLiteral("poste"), uneFois::poste()},
          {QStringLiteral("utilisateur"), p.texte(QStringLiteral("nom"))}};
}

QString enJson(const QList<Demande>& demandes) {
  QJsonArray a;
  for (const Demande& d : demandes)
    a.append(QJsonObject{{QStringLiteral("plafond"), d.plafond},
                         {QStringLiteral("chose"), d.chose},
                         {QStringLiteral("iu"), d.iu},
                         {QStringLiteral("montant"), enTexte::decimal(d.montant)},
                         {QStringLiteral("devise"), d.devise},
                         {QStringLiteral("nom"), d.nomChose},
                         {QStringLiteral("confirme"), d.confirme}});
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
}  // namespace

const QList<Plafond>& plafonds() {
  static const QList<Plafond> liste{
      {.nom = "dette_facture",
       .libelle = "Remboursement d'une vente à crédit",
       .tirages = {.table = "journaliers",
                   .filtre = {{"status", "!1"}},
                   .chose = "facture",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "ventes",
                   .filtre = {{"delete_time", "|no"}, {"status", "0|5"}},
                   .chose = "facture",
                   .montant = "tot_pv+tva-remise",
                   .devise = "devise"},
       .depasse = "Paiement refusé : il dépasse ce qui reste dû sur la facture",
       .utilisateur = "user",
       .nomChose = "client",
       .prefixeChose = "Facture "},
      // A points payment closes the whole balance and writes back what it left as a new entry: the
      // account's entries hold what its payments may spend.
      {.nom = "points_fidelite",
       .libelle = "Paiement en points de fidélité",
       .tirages = {.table = "gestion_fidelite",
                   .filtre = {{"type", "Sortie"}, {"status", "!1"}},
                   .chose = "compte_iu",
                   .montant = "point",
                   .decimales = 4},
       .plafond = {.table = "gestion_fidelite",
                   .filtre = {{"type", "Entree"}, {"status", "0|5"}},
                   .chose = "compte_iu",
                   .montant = "point",
                   .decimales = 4},
       .depasse = "Paiement refusé : il dépasse les points du compte de fidélité",
       .utilisateur = "user",
       .nomChose = "client",
       .prefixeChose = "Compte de fidélité ",
       .unite = "points"},
      // The stock engine's figure: the live journal signed by operation, less the sold lines of goods
      // that the firm does not sell beyond their stock. A basket's lines are drawn as the sale closes.
      {.nom = kStockProduit,
       .libelle = "Vente au-delà du stock",
       .tirages = {.table = "ventes",
                   .filtre = {{"status", "!1|3|refuse"},
                              {"nature", "Produit"},
                              {"vendre_sans_stock", "!oui"},
                              {"vente_stock_insuffisant", "!oui"}},
                   .chose = "barcode",
                   .montant = "qte",
                   .lieu = "id_suc"},
       .plafond = {.table = "entre_sorties",
                   .filtre = {{"status", "0"}},
                   .chose = "barcode",
                   .montant = "qte",
                   .lieu = "id_suc",
                   .sens = "operation",
                   .entrees = "Entree|Retour|Report initial|Inventaire",
                   .sorties = "Sortie|Perdu|Avarie|Transfert"},
       .depasse = "Vente refusée : le stock ne suffit plus",
       .utilisateur = "user",
       .nomChose = "produit",
       .prefixeChose = "Produit ",
       .nomDansRefus = true,
       .ouvertureDe = "produits",
       .ouverture = "_base",
       .ouvertureSens = "Report initial",
       .evenement = evenementRefuse::kColonne,
       .sortiesTirees = "Sortie"},
      // What the year's enrolment froze for the fee; the desk lets a user record an overpayment once
      // asked, and that payment stands.
      {.nom = kFraisScolaire,
       .libelle = "Paiement de frais scolaires",
       .tirages = {.table = "ventes",
                   .filtre = {{"status", "!1|3|refuse"}, {"nature", "PAIEMENT FRAIS"}},
                   .chose = "barcode/operation/id_categorie",
                   .montant = "tot_pv",
                   .devise = "devise",
                   .lieu = "id_suc"},
       .plafond = {.table = "inscriptions_ecole",
                   .filtre = {{"status", "0"}},
                   .chose = "matricule/annee_scolaire",
                   .montant = "montant",
                   .devise = "devise",
                   .lieu = "id_suc",
                   .detail = {.liste = "frais_detail", .cle = "code"}},
       .depasse = "Paiement refusé : il dépasse ce qui reste dû sur ce frais",
       .utilisateur = "user",
       .nomChose = "client",
       .prefixeChose = "Frais ",
       .evenement = evenementRefuse::kColonne,
       .confirme = "exces_confirme"},
      // What a co-op loan's account owes: the loan and its interest, less its penalties.
      {.nom = kRemboursementPret,
       .libelle = "Remboursement d'un prêt",
       .tirages = {.table = "operations",
                   .filtre = {{"type", "Credit"},
                              {"operation", "rembours|remboursement"},
                              {"status", "!1|refuse"}},
                   .chose = "iu_membre/numero_compte/iu_produit",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "operations",
                   .filtre = {{"type", "Credit"}, {"status", "0"}},
                   .chose = "iu_membre/numero_compte/iu_produit",
                   .montant = "montant",
                   .devise = "devise",
                   .sens = "operation",
                   .entrees = "octroi|Taux interet",
                   .sorties = "penalite"},
       .depasse = "Remboursement refusé : il dépasse ce qui reste dû sur le prêt",
       .utilisateur = "id_user",
       .nomChose = "depose_par",
       .prefixeChose = "Prêt ",
       .evenement = evenementRefuse::kColonne},
      // A savings account's deposits and interest hold what its withdrawals and their fees take.
      {.nom = kSoldeEpargne,
       .libelle = "Retrait d'épargne",
       .tirages = {.table = "operations",
                   .filtre = {{"type", "Epargne|Cotisation"},
                              {"operation", "retrait|frais"},
                              {"status", "!1|refuse"}},
                   .chose = "iu_membre/numero_compte/iu_produit",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "operations",
                   .filtre = {{"type", "Epargne|Cotisation"},
                              {"operation", "depot|interet"},
                              {"status", "0"}},
                   .chose = "iu_membre/numero_compte/iu_produit",
                   .montant = "montant",
                   .devise = "devise"},
       .depasse = "Retrait refusé : il dépasse le solde du compte d'épargne",
       .utilisateur = "id_user",
       .nomChose = "depose_par",
       .prefixeChose = "Compte d'épargne ",
       .evenement = evenementRefuse::kColonne},
      // A card has 31 boxes; a deposit fills some, the card's own row holds them all.
      {.nom = kCasesCarte,
       .libelle = "Dépôt sur une carte d'épargne",
       .tirages = {.table = "operations_epargne_carte",
                   .filtre = {{"operation", "depot"}, {"status", "!1|refuse"}},
                   .chose = "iu_carte",
                   .montant = "nombre_case"},
       .plafond = {.table = "cartes_membres", .filtre = {{"status", "0"}}, .chose = "iu", .montant = "31"},
       .depasse = "Dépôt refusé : il dépasse les 31 cases de la carte",
       .utilisateur = "nom_user",
       .nomChose = "membre",
       .prefixeChose = "Carte ",
       .unite = "cases",
       .evenement = evenementRefuse::kColonne},
      // Deductions and refunds take from what the tenant deposited, in the currency deposited.
      {.nom = kGarantieLocataire,
       .libelle = "Retrait sur la garantie d'un locataire",
       .tirages = {.table = "hotel_garanties",
                   .filtre = {{"type", "deduction|restitution"}, {"status", "!1|refuse"}},
                   .chose = "iu_locataire",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "hotel_garanties",
                   .filtre = {{"type", "depot"}, {"status", "0"}},
                   .chose = "iu_locataire",
                   .montant = "montant",
                   .devise = "devise"},
       .depasse = "Retrait refusé : il dépasse le solde de la garantie",
       .nomChose = "motif",
       .prefixeChose = "Garantie du locataire ",
       .evenement = evenementRefuse::kColonne,
       .rienHorsDevises = true},
      // The cost names no currency: its payments are lines of the clinic's one currency, compared so.
      {.nom = kCoutConsultation,
       .libelle = "Paiement d'une consultation",
       .tirages = {.table = "ventes",
                   .filtre = {{"status", "!1|3|refuse"}, {"nature", "CONSULTATION"}},
                   .chose = "id_produit",
                   .montant = "pv"},
       .plafond = {.table = "consultations",
                   .filtre = {{"status", "0|"}},
                   .chose = "iu",
                   .montant = "cout_consultation"},
       .depasse = "Le montant payé ne peut pas dépasser le coût de la consultation",
       .utilisateur = "user",
       .nomChose = "client",
       .prefixeChose = "Consultation ",
       .evenement = evenementRefuse::kColonne},
      // A holder's drawer in one branch, one currency at a time: what came in holds what goes out. An
      // exit the firm lets go below the balance says so and stands.
      {.nom = kSoldeCaisseChange,
       .libelle = "Sortie de la caisse de change",
       .tirages = {.table = "caisse_change",
                   .filtre = {{"sens", "sortie"}, {"status", "!1|refuse"}},
                   .chose = "id_suc/caissier_iu",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "caisse_change",
                   .filtre = {{"sens", "entree"}, {"status", "0"}},
                   .chose = "id_suc/caissier_iu",
                   .montant = "montant",
                   .devise = "devise"},
       .depasse = "Sortie refusée : elle dépasse le solde de la caisse",
       .utilisateur = "user",
       .nomChose = "caissier_nom",
       .prefixeChose = "Caisse ",
       .evenement = evenementRefuse::kColonne,
       .confirme = kSortieLibre},
      // A treasury account, one currency at a time, likewise.
      {.nom = kSoldeTresorerie,
       .libelle = "Sortie d'un compte de trésorerie",
       .tirages = {.table = "mouvements_tresorerie",
                   .filtre = {{"sens", "sortie"}, {"status", "!1|refuse"}},
                   .chose = "compte_iu",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "mouvements_tresorerie",
                   .filtre = {{"sens", "entree"}, {"status", "0"}},
                   .chose = "compte_iu",
                   .montant = "montant",
                   .devise = "devise"},
       .depasse = "Sortie refusée : elle dépasse le solde du compte de trésorerie",
       .utilisateur = "user",
       .nomChose = "compte_nom",
       .prefixeChose = "Compte ",
       .evenement = evenementRefuse::kColonne,
       .confirme = kSortieLibre},
      // A counter cashier's till of one day in one branch, one currency at a time. An exchange the
      // firm lets go beyond the till says so and stands.
      {.nom = kCaisseDuJour,
       .libelle = "Remise d'un change au comptoir",
       .tirages = {.table = "depenses",
                   .filtre = {{"categorie", "Change"}, {"status", "!1|refuse"}},
                   .chose = "id_suc/id_user/date_operation",
                   .montant = "montant",
                   .devise = "devise"},
       .plafond = {.table = "approvisionner_caisse",
                   .filtre = {{"status", "0"}},
                   .chose = "id_suc/caisse/date_operation",
                   .montant = "montant",
                   .devise = "devise"},
       .plafondAussi = {{.table = "solde_caisse",
                         .filtre = {{"status", "0"}},
                         .chose = "id_suc/caisse/date_operation",
                         .montant = "montant",
                         .devise = "devise"},
                        {.table = "ventes",
                         .filtre = {{"status", "0"}},
                         .chose = "id_suc/id_user/date_operation",
                         .montant = "tot_pv-remise",
                         .devise = "devise"},
                        {.table = "depenses",
                         .filtre = {{"categorie", "!Change"}, {"status", "0"}},
                         .chose = "id_suc/id_user/date_operation",
                         .montant = "-montant",
                         .devise = "devise"}},
       .depasse = "Change refusé : il dépasse le solde de la caisse du jour",
       .utilisateur = "user",
       .nomChose = "user",
       .prefixeChose = "Caisse du jour ",
       .evenement = evenementRefuse::kColonne,
       .confirme = kSortieLibre,
       // A currency the till never took in has nothing to hand back.
       .rienHorsDevises = true},
  };
  return liste;
}

const Plafond* parNom(const QString& nom) {
  for (const Plafond& p : plafonds())
    if (nom == QLatin1String(p.nom)) return &p;
  return nullptr;
}

QList<const Lignes*> lignesDuPlafond(const Plafond& p) {
  QList<const Lignes*> l{&p.plafond};
  for (const Lignes& autres : p.plafondAussi) l << &autres;
  return l;
}

bool compte(const Lignes& l, const QJsonObject& ligne) {
  for (const auto& [colonne, admises] : l.filtre)
    if (!valeurAdmise(serveur::texte(ligne.value(QLatin1String(colonne))), admises)) return false;
  return !chose(l, ligne).isEmpty();
}

QString chose(const Lignes& l, const QJsonObject& ligne) {
  QStringList parties;
  for (const QString& c : colonnesChose(l)) {
    const QString v = serveur::texte(ligne.value(c)).trimmed();
    // A row that does not name its whole thing draws on none; a thing held nowhere keeps its place.
    if (v.isEmpty() && !(l.lieu && parties.isEmpty())) return {};
    parties << v;
  }
  return parties.join(QLatin1Char('/'));
}

QStringList colonnesChose(const Lignes& l) {
  QStringList c;
  if (l.lieu) c << QString::fromLatin1(l.lieu);
  return c + QString::fromLatin1(l.chose).split(QLatin1Char('/'));
}

QStringList partiesChose(const Lignes& l, const QString& chose) {
  const qsizetype n = colonnesChose(l).size() + (l.detail.liste ? 1 : 0);
  QStringList p = chose.split(QLatin1Char('/'));
  if (p.size() > n) p = p.mid(0, n - 1) << p.mid(n - 1).join(QLatin1Char('/'));
  while (p.size() < n) p << QString();
  return p;
}

QString sqlChose(const Lignes& l, const QString& chose,
                 const std::function<QString(const char*, bool)>& colonne, QVariantList& args) {
  const QStringList colonnes = colonnesChose(l);
  const QStringList parties = partiesChose(l, chose);
  QStringList conditions;
  for (qsizetype i = 0; i < colonnes.size(); ++i) {
    conditions << colonne(colonnes.at(i).toLatin1().constData(), true) + QStringLiteral(" = ?");
    args << parties.at(i);
  }
  if (l.detail.liste) {
    conditions << QStringLiteral("CAST(%1 AS TEXT) = ?").arg(champDetail(l.detail.cle));
    args << parties.last();
  }
  return conditions.join(QStringLiteral(" AND "));
}

QString sqlJointure(const Lignes& l, const std::function<QString(const char*, bool)>& colonne) {
  if (!l.detail.liste) return {};
  const QString liste = colonne(l.detail.liste, false);
  // A list that does not read as JSON holds nothing, rather than failing the whole sum.
  return QStringLiteral(", json_each(CASE WHEN json_valid(%1) THEN %1 ELSE '[]' END) AS detail").arg(liste);
}

qint64 centimes(const Lignes& l, const QJsonObject& ligne) {
  double v = 0;
  for (const auto& [signe, col] : termes(l.montant))
    v += signe * (constante(col) ? double(*constante(col))
                                 : lecteurNombre::valeur(ligne.value(col).toVariant()).value_or(0));
  return sensDe(l, ligne) * unites(l, v);
}

qint64 unites(const Lignes& l, double montant) { return montants::centimes(montant * plafonds::echelle(l)); }

QString devise(const Lignes& l, const QJsonObject& ligne) {
  return l.devise ? serveur::texte(ligne.value(QLatin1String(l.devise))).trimmed().toUpper() : QString();
}

std::optional<double> reste(const Plafond& p, const Etat& e, const QString& devise) {
  const std::optional<qint64> r = disponible(e, devise);
  if (!r) return std::nullopt;
  return double(*r) / 100.0 / echelle(p.tirages);
}

std::optional<qint64> disponible(const Etat& e, const QString& devise) {
  const auto it = e.plafond.constFind(devise.toUpper());
  if (it == e.plafond.cend() && !e.rienHorsDevises) return std::nullopt;
  const qint64 tient = it == e.plafond.cend() ? 0 : *it;
  return std::max<qint64>(0, tient - e.tire.value(devise.toUpper()));
}

QString refus(const Plafond& p, const Etat& e, const QString& devise, qint64 demande,
              const QString& nomChose) {
  const std::optional<qint64> reste = disponible(e, devise);
  if (!reste || demande <= *reste) return {};
  const double valeur = double(*reste) / 100.0 / echelle(p.tirages);
  // A count shows what is left to its last unit: "0,9999 points", "1".
  QString texte = p.tirages.devise ? montants::formatMontant(valeur, devise)
                                   : montants::formatQuantiteFr(valeur, p.tirages.decimales);
  if (!p.tirages.devise && *p.unite) texte += QLatin1Char(' ') + QString::fromUtf8(p.unite);
  return QString::fromUtf8(p.depasse) +
         (nomChose.isEmpty() ? QString() : QStringLiteral(" pour « %1 »").arg(nomChose)) +
         QStringLiteral(" (reste : ") + texte + QLatin1Char(')');
}

SqlSommes sqlSommes(const Lignes& l, const std::function<QString(const char*, bool)>& colonne) {
  // A detail's amount and currency are its entry's; its filter stays the row's.
  const auto valeur = [&](const char* c, bool texte) {
    if (!l.detail.liste) return colonne(c, texte);
    return texte ? QStringLiteral("CAST(%1 AS TEXT)").arg(champDetail(c)) : champDetail(c);
  };
  SqlSommes s;
  QStringList somme;
  for (const auto& [signe, col] : termes(l.montant))
    somme << QStringLiteral("%1 COALESCE(%2, 0)")
                 .arg(signe < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                      constante(col) ? QString::number(*constante(col))
                                     : valeur(col.toLatin1().constData(), false));
  const QString montant = l.decimales == 2
                              ? somme.join(QLatin1Char(' '))
                              : QStringLiteral("(%1) * %2")
                                    .arg(somme.join(QLatin1Char(' ')), QString::number(echelle(l), 'g', 17));
  s.centimes = QStringLiteral("SUM(centimes(%1))").arg(montant);
  if (l.sens) {
    const QString sens = colonne(l.sens, true);
    s.centimes = QStringLiteral(
                     "SUM(CASE WHEN COALESCE(%1, '') IN (%2) THEN centimes(%4) WHEN COALESCE(%1, "
                     "'') IN (%3) THEN -centimes(%4) ELSE 0 END)")
                     .arg(sens, l.entrees ? enListeSql(l.entrees) : QStringLiteral("NULL"),
                          l.sorties ? enListeSql(l.sorties) : QStringLiteral("NULL"), montant);
  }
  s.devise = l.devise ? QStringLiteral("UPPER(TRIM(COALESCE(%1, '')))").arg(valeur(l.devise, true))
                      : QStringLiteral("''");
  QStringList conditions;
  for (const auto& [col, admises] : l.filtre) {
    QString a = QString::fromUtf8(admises);
    const bool sauf = a.startsWith(QLatin1Char('!'));
    if (sauf) a.remove(0, 1);
    QStringList marques;
    for (const QString& v : a.split(QLatin1Char('|'))) {
      marques << QStringLiteral("?");
      s.args << v;
    }
    conditions << QStringLiteral("COALESCE(%1, '') %2IN (%3)")
                      .arg(colonne(col, true), sauf ? QStringLiteral("NOT ") : QString(),
                           marques.join(QLatin1Char(',')));
  }
  s.filtre = conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
  return s;
}

QHash<QString, qint64> sommes(const Rows& lignes) {
  QHash<QString, qint64> s;
  for (const Row& r : lignes)
    s[r.value(QStringLiteral("devise")).toString()] += r.value(QStringLiteral("c")).toLongLong();
  return s;
}

Etat etatLocal(Executor& db, const Plafond& p, const QString& idm, const QString& chose) {
  const auto lire = [&](const Lignes& l) {
    const auto colonne = [&l](const char* c, bool texte) {
      const QString nom = QLatin1String(l.table) + QLatin1Char('.') + QLatin1String(c);
      return texte ? QStringLiteral("CAST(%1 AS TEXT)").arg(nom) : nom;
    };
    const SqlSommes s = sqlSommes(l, colonne);
    // The thing by its own columns, uncast, so that the table's index finds its rows.
    QVariantList args{idm};
    const QString ou = sqlChose(
        l, chose,
        [&](const char* c, bool) { return QLatin1String(l.table) + QLatin1Char('.') + QLatin1String(c); },
        args);
    return sommes(db.rawQuery(
        QStringLiteral("SELECT %1 AS devise, %2 AS c FROM %3%4 WHERE %3.idm = ? AND %5 AND %6 GROUP BY 1")
            .arg(s.devise, s.centimes, QLatin1String(l.table), sqlJointure(l, colonne), ou, s.filtre),
        args + s.args));
  };
  Etat e{.plafond = {}, .tire = lire(p.tirages), .rienHorsDevises = p.rienHorsDevises};
  for (const Lignes* l : lignesDuPlafond(p)) {
    const QHash<QString, qint64> s = lire(*l);
    for (auto it = s.cbegin(); it != s.cend(); ++it) e.plafond[it.key()] += it.value();
  }
  return e;
}

bool sortieTiree(const Plafond& p, const QJsonObject& ligne) {
  return p.sortiesTirees && p.plafond.sens && compte(p.plafond, ligne) &&
         valeurAdmise(serveur::texte(ligne.value(QLatin1String(p.plafond.sens))), p.sortiesTirees);
}

namespace {
Demande demande(const Plafond& p, const Lignes& l, const QJsonObject& ligne, const QString& iu, qint64 c) {
  return Demande{
      .plafond = QString::fromLatin1(p.nom),
      .chose = chose(l, ligne),
      .iu = iu,
      .montant = double(c) / 100.0,
      .devise = devise(l, ligne),
      .nomChose = p.nomDansRefus ? serveur::texte(ligne.value(QLatin1String(p.nomChose))) : QString(),
      .confirme = excesConfirme(p, ligne)};
}
}  // namespace

QList<Demande> demandes(const Plafond& p, const QList<QJsonObject>& lignes) {
  QList<Demande> d;
  for (const QJsonObject& l : lignes) {
    const QString iu = serveur::texte(l.value(QStringLiteral("iu")));
    if (iu.isEmpty() || !compte(p.tirages, l)) continue;
    const qint64 c = centimes(p.tirages, l);
    if (c > 0) d << demande(p, p.tirages, l, iu, c);
  }
  return d;
}

QList<Demande> demandesSorties(const Plafond& p, const QList<QJsonObject>& lignes) {
  QList<Demande> d;
  for (const QJsonObject& l : lignes) {
    const QString iu = serveur::texte(l.value(QStringLiteral("iu")));
    if (iu.isEmpty() || !sortieTiree(p, l)) continue;
    // Counted negative among the ceiling's rows, an exit draws its size.
    const qint64 c = -centimes(p.plafond, l);
    if (c > 0) d << demande(p, p.plafond, l, iu, c);
  }
  return d;
}

QCoro::Task<Issue> tirer(QList<Demande> demandes) {
  if (demandes.isEmpty()) co_return Issue::Accordee;
  ChampsFormulaire c = base(QStringLiteral("tirer"));
  c.append({QStringLiteral("demandes"), enJson(demandes)});
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), std::move(c), horloge::delaiMs(kDelaiMs));
  if (r.statutHttp != 200 || !r.lireJson()) {
    qInfo().noquote() << QStringLiteral("Plafond : serveur injoignable, %1 décidé sur ce poste")
                             .arg(demandes.first().plafond);
    co_return Issue::SansReponse;
  }
  if (serveur::status(r.json)) co_return Issue::Accordee;
  const QString m = serveur::message(r.json);
  // Only a draw that does not fit is refused; a server that cannot judge leaves it to the device.
  if (!r.json.value(QStringLiteral("depasse")).toBool()) {
    qInfo().noquote()
        << QStringLiteral("Plafond : %1 non jugé par le serveur (%2)").arg(demandes.first().plafond, m);
    co_return Issue::SansReponse;
  }
  const std::optional<double> reste =
      lecteurNombre::valeur(r.json.value(QStringLiteral("reste")).toVariant());
  throw Depasse(m, reste);
}

QCoro::Task<> rendre(QList<Demande> demandes) {
  if (demandes.isEmpty()) co_return;
  ChampsFormulaire c = base(QStringLiteral("rendre"));
  c.append({QStringLiteral("demandes"), enJson(demandes)});
  co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), std::move(c),
                                                    horloge::delaiMs(kDelaiMs));
}

QString refusLocal(Executor& db, const QString& idm, const QList<Demande>& demandes) {
  QHash<QString, qint64> parChose;
  QHash<QString, const Demande*> premiere;
  QList<QString> ordre;
  for (const Demande& d : demandes) {
    // A confirmed excess stands here as it does on the server.
    if (d.confirme) continue;
    const QString cle = d.plafond + QLatin1Char('\n') + d.chose;
    if (!parChose.contains(cle)) {
      ordre << cle;
      premiere.insert(cle, &d);
    }
    parChose[cle] += montants::centimes(d.montant);
  }
  for (const QString& cle : ordre) {
    const Demande& d = *premiere.value(cle);
    const Plafond* p = parNom(d.plafond);
    if (!p) continue;
    if (const QString non =
            refus(*p, etatLocal(db, *p, idm, d.chose), d.devise, parChose.value(cle), d.nomChose);
        !non.isEmpty())
      return non + QLatin1Char('.');
  }
  return {};
}

QCoro::Task<> tirerPuisEcrire(QList<Demande> demandes, QString idm, std::function<bool()> ecrire) {
  Executor* db = co_await DatabaseService::instance().database();
  if (const QString non = refusLocal(*db, idm, demandes); !non.isEmpty()) throw Depasse(non);
  const Issue issue = co_await tirer(demandes);
  RenduSiEchec rendu(issue, demandes);
  if (ecrire()) rendu.fait();
}
}  // namespace plafonds
