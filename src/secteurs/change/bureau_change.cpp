/*
 * Handles a currency exchange at the counter: the till's balances, the recording of the exchange
 * and its printed voucher. An exchange becomes two rows sharing one stamp, money received in
 * approvisionner_caisse and money handed back in depenses. enregistrer prepares both, asks
 * plafonds for the draw on the day's till and writes them in the callback given to it. The
 * balances come from the same kCaisseDuJour limit as that draw, so the display and the check rest
 * on one definition. The voucher is built apart from the rows, from the exchange and an instant,
 * and is shared as a temporary PDF.
 */
#include "secteurs/change/bureau_change.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPainter>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "secteurs/change/change_reglages.h"
#include "ui/partage.h"

namespace bureauChange {
namespace {
// Two bordered columns, labels in bold, 8 points inside every cell.
class Tableau : public BlocPdf {
 public:
  explicit Tableau(QList<QPair<QString, QString>> lignes) : _lignes(std::move(lignes)) {}
  // Gives one slice per row, its height set by the taller of the two cells plus the padding: texts
  // of 14 and 28 make a row of 28 + 16 = 44. On the voucher, about 481.9 points wide between its
  // margins, the columns are about 168.7 and 313.2 wide, and a label wraps at about 152.7.
  DecoupePdf decouper(double largeur) const override {
    constexpr double kPad = 8;
    const double gauche = largeur * 0.35;
    const double droite = largeur - gauche;
    DecoupePdf d;
    for (const auto& [libelle, valeur] : _lignes) {
      // Measured at the column width less the padding on both sides, so that the text wraps inside
      // its border. Held by shared pointer because the drawing function below outlives this call.
      auto l = std::make_shared<TexteMesurePdf>(mesurerTextePdf(libelle, {12, true}, gauche - 2 * kPad));
      auto v = std::make_shared<TexteMesurePdf>(mesurerTextePdf(valeur, {12}, droite - 2 * kPad));
      const double h = std::max(l->hauteur, v->hauteur) + 2 * kPad;
      TranchePdf t;
      t.hauteur = h;
      // Captured by value: the slice is drawn after decouper has returned, when its locals are
      // gone.
      t.dessiner = [l, v, h, gauche, droite](QPainter& p, double x, double y, double) {
        p.setPen(QPen(Qt::black, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, y, gauche, h));
        p.drawRect(QRectF(x + gauche, y, droite, h));
        l->dessiner(p, x + kPad, y + kPad);
        v->dessiner(p, x + gauche + kPad, y + kPad);
      };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }

 private:
  QList<QPair<QString, QString>> _lignes;
};

// Centred lines in the right third of the page: the cashier's signature zone.
class Signature : public BlocPdf {
 public:
  explicit Signature(QString caissier) : _caissier(std::move(caissier)) {}
  // A single slice, so the title, the room to sign and the name form one piece.
  DecoupePdf decouper(double largeur) const override {
    const double zone = largeur / 3;
    auto titre = std::make_shared<TexteMesurePdf>(mesurerTextePdf(
        QStringLiteral("Signature"), {12, true, false, Qt::black, AlignementPdf::centre}, zone));
    auto fonction = std::make_shared<TexteMesurePdf>(mesurerTextePdf(
        QStringLiteral("Le Caissier"), {12, false, false, Qt::black, AlignementPdf::centre}, zone));
    auto nom = std::make_shared<TexteMesurePdf>(
        mesurerTextePdf(_caissier, {12, false, false, Qt::black, AlignementPdf::centre}, zone));
    TranchePdf t;
    // Must add up the same steps as the drawing below, the 40 points left for the signature
    // included; changing one alone would make the block overlap what follows or leave a gap.
    t.hauteur = titre->hauteur + 40 + fonction->hauteur + nom->hauteur;
    t.dessiner = [titre, fonction, nom, zone](QPainter& p, double x, double y, double largeur) {
      // Starts the zone two thirds of the way across, using the width given at drawing time, while
      // the texts were measured for the zone computed above.
      const double zx = x + largeur - zone;
      titre->dessiner(p, zx, y);
      y += titre->hauteur + 40;
      fonction->dessiner(p, zx, y);
      nom->dessiner(p, zx, y + fonction->hauteur);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _caissier;
};

StylePdf centre(double taille, bool gras = false) {
  return {taille, gras, false, Qt::black, AlignementPdf::centre};
}

// The till's thing, as its rows name it.
QString caisseDuJour(const QString& jour) {
  return preference::texte(QStringLiteral("idsuc")) + QLatin1Char('/') +
         preference::texte(QStringLiteral("email")) + QLatin1Char('/') + jour;
}
}  // namespace

// Balance of each currency in the till of the given day, or of today when jour is empty. The limit
// name must be one that plafonds knows, since its pointer is dereferenced at once.
QMap<QString, double> soldesDuJour(const QString& jour) {
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kCaisseDuJour));
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString chose =
      caisseDuJour(jour.isEmpty() ? horloge::maintenant().date().toString(formatsDate::kJourStocke) : jour);
  // One snapshot of the till's four tables.
  const plafonds::Etat e = DatabaseService::instance().transaction(
      [&](Executor& ex) { return plafonds::etatLocal(ex, p, idm, chose); });
  // Amounts are whole hundredths until the last step: a limit of 150000 with 20050 drawn gives
  // 129950, hence 1299.50. Both tables are walked because a currency may appear in only one;
  // value() then gives 0 for the other, so 5000 drawn with no limit gives -50.00. A currency in
  // both is computed twice with the same result.
  QMap<QString, double> soldes;
  for (const QHash<QString, qint64>* h : {&e.plafond, &e.tire})
    for (auto it = h->cbegin(); it != h->cend(); ++it)
      // A row that names no currency holds none of the till's.
      if (!it.key().isEmpty())
        soldes[it.key()] = double(e.plafond.value(it.key()) - e.tire.value(it.key())) / 100.0;
  return soldes;
}

// Does not pass a failed read on to the caller: the error is logged and the result is the same as
// for an empty till, an empty raw map and the text "0.00".
SoldeParDevise getSoldeParDevise() {
  SoldeParDevise s;
  try {
    s.raw = soldesDuJour();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur dans getSoldeParDevise: ") + texteErreur(e);
    s.raw.clear();
  }
  // One line per currency, in the order of the map's keys, since QMap iterates sorted.
  QStringList lignes;
  for (auto it = s.raw.cbegin(); it != s.raw.cend(); ++it)
    lignes << it.key().toUpper() + QStringLiteral(": ") + montants::formatFr(it.value(), 2);
  s.formatted = s.raw.isEmpty() ? QStringLiteral("0.00") : lignes.join(QLatin1Char('\n')).trimmed();
  return s;
}

// The text is stored in both rows, with "Remise " put before it as the motif of the hand-back.
// From USD to CDF at 2850.5 it reads "Change devise USD vers CDF (Taux : 2850.5)".
QString libelle(const ChangeComptoir& c) {
  return QStringLiteral("Change devise ") + c.provenance + QStringLiteral(" vers ") + c.restitution +
         QStringLiteral(" (Taux : ") + montants::formatSimple(c.taux) + QLatin1Char(')');
}

namespace {
// An exchange's two rows and the draw of its hand-back, made outside the coroutine: a braced row
// list held in a coroutine's frame does not compile here.
struct EcritureChange {
  QString cachet;
  QString idm;
  Row entree;
  Row sortie;
  // Computed from the hand-back alone, as the received money takes nothing out of the till.
  QList<plafonds::Demande> demandes;
};

// Reads the clock, the preferences and the setting once, before anything is awaited, so both rows
// and the draw agree even if the session changes while the draw is pending.
EcritureChange ecriture(const ChangeComptoir& c) {
  const QDateTime t = horloge::maintenant();
  // Both rows share the stamp; the tail keeps two devices' exchanges of one millisecond apart.
  const QString cachet = QString::number(t.toMSecsSinceEpoch()) + queueIu();
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  const QString email = preference::texte(QStringLiteral("email"));
  const QString nom = preference::texte(QStringLiteral("nom"));
  const QString texte = libelle(c);
  // The money received: the amount and currency the client brings in. The cachet goes in as iu and
  // again in the evenementRefuse column, with the same value as in the other row.
  const Row entree{{QStringLiteral("date_operation"), c.date},
                   {QStringLiteral("montant"), c.montant},
                   {QStringLiteral("devise"), c.provenance},
                   {QStringLiteral("caisse"), email},
                   {QStringLiteral("nom_caissier"), nom},
                   {QStringLiteral("provenance"), c.provenance},
                   {QStringLiteral("nom_provenance"), c.client},
                   {QStringLiteral("libelle"), texte},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), idSuc},
                   {QStringLiteral("client"), c.client},
                   {QStringLiteral("iu"), cachet},
                   {QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("etat"), QStringLiteral("no")},
                   {QLatin1String(evenementRefuse::kColonne), cachet}};
  // The money handed back: aRemettre in the restitution currency, with the client as beneficiary.
  // The kSortieLibre column is empty when the settings block on an insufficient balance and "oui"
  // when they do not.
  const Row sortie{{QStringLiteral("motif"), QStringLiteral("Remise ") + texte},
                   {QStringLiteral("categorie"), QStringLiteral("Change")},
                   {QStringLiteral("montant"), c.aRemettre},
                   {QStringLiteral("mois"), t.toString(formatsDate::kMois)},
                   {QStringLiteral("annee"), t.toString(formatsDate::kAnnee)},
                   {QStringLiteral("date_operation"), c.date},
                   {QStringLiteral("beneficiaire"), c.client},
                   {QStringLiteral("user"), nom},
                   {QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("id_user"), email},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("iu"), cachet},
                   {QStringLiteral("devise"), c.restitution},
                   {QStringLiteral("id_suc"), idSuc},
                   {QStringLiteral("etat"), QStringLiteral("no")},
                   {QLatin1String(evenementRefuse::kColonne), cachet},
                   {QString::fromLatin1(plafonds::kSortieLibre),
                    ChangeReglages::bloquerSiSoldeInsuffisant() ? QString() : QStringLiteral("oui")}};
  // The draw is worked out from the finished sortie row, so the row must be complete first,
  // kSortieLibre included: a column added later would not reach the demand.
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kCaisseDuJour));
  return {cachet, idm, entree, sortie, plafonds::demandes(p, {QJsonObject::fromVariantMap(sortie)})};
}

// Both inserts share one transaction, so that an exchange is not left with only one of its halves.
void ecrire(const EcritureChange& e) {
  DatabaseService::instance().transaction([&](Executor& ex) {
    // Must stay a named local: an unnamed temporary would end at its own semicolon, before the
    // inserts it is meant to cover.
    const proprietaires::Portee change(proprietaires::Proprietaire::change);
    for (const auto& [table, ligne] : {std::pair{QStringLiteral("approvisionner_caisse"), e.entree},
                                       std::pair{QStringLiteral("depenses"), e.sortie}})
      ex.insert(table, DatabaseService::filtrerColonnes(ex, table, ligne));
  });
}

// In this namespace: the frame of a coroutine with outside linkage may not hold its types.
QCoro::Task<QString> tirerPuisEnregistrer(ChangeComptoir c) {
  const EcritureChange e = ecriture(c);
  // The callback may hold e by reference because e lives in this coroutine's frame, which stays
  // until the await has finished.
  co_await plafonds::tirerPuisEcrire(e.demandes, e.idm, [&e] {
    ecrire(e);
    return true;
  });
  // Returns the stamp both rows carry as iu, by which the caller can find them again.
  co_return e.cachet;
}
}  // namespace

// A plain function, not a coroutine: it moves the exchange into the inner one and returns its
// task.
QCoro::Task<QString> enregistrer(ChangeComptoir c) { return tirerPuisEnregistrer(std::move(c)); }

// Draws only what it is given plus the firm and cashier preferences; it reads no stored row. The
// instant comes from the caller so that the printed number matches the file name made in
// partagerBon.
QByteArray bonDeChange(const ChangeComptoir& c, const QDateTime& instant) {
  // A5 landscape, 2 cm at the sides. With 2 cm above and below too, the signature would go alone
  // onto a second page: 1 cm there keeps the voucher on one.
  DocumentPdf doc(FormatPdf{595.28, 419.53}.avecMarges(56.69, 28.35, 56.69, 28.35));
  doc.setTitre(QStringLiteral("BON DE CHANGE"));
  doc.ajouter<TextePdf>(preference::nomSuccursale(), centre(18, true));
  doc.ajouter<TextePdf>(preference::texte(QStringLiteral("adresse"), QStringLiteral("Adresse non définie")),
                        centre(12));
  doc.ajouter<TextePdf>(
      QStringLiteral("Tel: ") + preference::texte(QStringLiteral("telephone"), QStringLiteral("000000000")),
      centre(12));
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("BON DE CHANGE"), centre(16, true));
  doc.ajouter<FiletPdf>();
  doc.ajouter<EspacePdf>(10);
  auto& ligne = doc.ajouter<LignePdf>();
  ligne.colonne(
      std::make_unique<TextePdf>(QStringLiteral("Date: ") + instant.toString(formatsDate::kMoment)));
  // The number is the instant in milliseconds, not the cachet of the stored rows.
  ligne.colonne(
      std::make_unique<TextePdf>(QStringLiteral("N°: change_") + QString::number(instant.toMSecsSinceEpoch()),
                                 StylePdf{10, false, false, Qt::black, AlignementPdf::droite}));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<Tableau>(QList<QPair<QString, QString>>{
      {QStringLiteral("Client"), c.client},
      {QStringLiteral("Montant"), montants::formatFr(c.montant, 2) + QLatin1Char(' ') + c.provenance},
      {QStringLiteral("Taux"), montants::formatFr(c.taux, 2)},
      {QStringLiteral("À remettre"), montants::formatFr(c.aRemettre, 2) + QLatin1Char(' ') + c.restitution}});
  doc.ajouter<EspacePdf>(30);
  doc.ajouter<Signature>(preference::texte(QStringLiteral("nom"), QStringLiteral("Caissier")));
  return doc.produire();
}

// Throws ErreurMeruva when the file cannot be written or the sharing is refused, so the caller has
// to catch it.
void partagerBon(const ChangeComptoir& c) {
  const QDateTime instant = horloge::maintenant();
  const QByteArray pdf = bonDeChange(c, instant);
  // The milliseconds give vouchers made at different instants their own files; the plain name
  // bon_change.pdf is handed to the sharing beside the path.
  const QString chemin = QDir(fichiersTemporaires::dossier())
                             .filePath(QStringLiteral("bon_change_") +
                                       QString::number(instant.toMSecsSinceEpoch()) + QStringLiteral(".pdf"));
  QFile f(chemin);
  // A short write counts as a failure too, so a truncated voucher is not shared.
  if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) throw ErreurMeruva(f.errorString());
  // Closed before sharing, so that the buffered bytes are on disk when the file is read by its
  // path.
  f.close();
  if (!partage::partager({chemin, QStringLiteral("bon_change.pdf"), QString()}))
    throw ErreurMeruva(QStringLiteral("le bon n'a pas pu être partagé"));
}
}  // namespace bureauChange
