/*
 * Produces the tenants' receipts, for rent and for deposit movements, on a thermal roll or on A4.
 * `lignesLoyer` and `lignesGarantie` turn amounts into labelled rows; `_recuFormatChoisi` asks for
 * the format, has `document` lay out the rows, and passes the result to `_showRecuOptions`. That
 * last step renders the PDF once, and the print, show, share and save actions all work from those
 * bytes or from the temporary file made of them. Cancelling the choice of format ends the path
 * before any file is written.
 */
#include "secteurs/hotel/recus_locataires.h"

#include <qcoro/qcorosignal.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/pdf_hotel.h"
#include "ui/clavier.h"
#include "ui/feuille_actions.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/voile.h"

namespace recusLocataires {
namespace {
QString editeLe() {
  return QStringLiteral("Édité le ") + horloge::maintenant().toString(formatsDate::kMoment);
}
// A receipt row: the label on the left (wrapping within what the value leaves), the value on the right.
std::unique_ptr<BlocPdf> cleValeur(const QString& libelle, const QString& valeur, double base, bool gras,
                                   double espace) {
  // `gras` reaches the value only; the label stays in the regular weight.
  return std::make_unique<pdfHotel::RangeePdf>(libelle, valeur, cadreImpression::style(base),
                                               cadreImpression::style(base, gras), 0.6, 4, espace);
}

// The A4 header's top line: the firm on the left, the title box on the right.
class HautEntete : public BlocPdf {
 public:
  explicit HautEntete(QString titre) : _titre(std::move(titre)) {}
  // Everything is measured first, because the height of the slice must be known before anything is
  // drawn. The box is sized before the firm's name, which then wraps in the width left over.
  DecoupePdf decouper(double largeur) const override {
    StylePdf sFirme = cadreImpression::style(15, true);
    sFirme.couleur = QColor(0x0D, 0x2B, 0x6B);
    const StylePdf sSucc = cadreImpression::style(10);
    const StylePdf sTitre = cadreImpression::style(12, true, AlignementPdf::droite);
    const StylePdf sDate = cadreImpression::style(8, false, AlignementPdf::droite);
    const QString date = recusLocataires::editeLe();
    // The box fits the wider of title and date, but its text may not pass half the width less 16
    // of padding. For a width of 500 the limit is 234: a title 300 wide wraps in 234, the box is
    // 250 and the firm gets 500 - 250 - 8 = 242. If the wider text is 120, the box is 136 and the
    // firm gets 356.
    const double interieur = std::min(largeur * 0.5 - 16, std::max(pdfHotel::largeurNaturelle(_titre, sTitre),
                                                                   pdfHotel::largeurNaturelle(date, sDate)));
    const double boite = interieur + 16;
    // The floor of 10 keeps the firm's measure positive on a very narrow width.
    const double gauche = std::max(10.0, largeur - boite - 8);
    const TexteMesurePdf firme =
        mesurerTextePdf(preference::texte(QStringLiteral("entreprise")).toUpper(), sFirme, gauche);
    const QString succursale = preference::nomSuccursale();
    const TexteMesurePdf succ =
        succursale.isEmpty() ? TexteMesurePdf{} : mesurerTextePdf(succursale, sSucc, gauche);
    const TexteMesurePdf titre = mesurerTextePdf(_titre, sTitre, interieur);
    const TexteMesurePdf edite = mesurerTextePdf(date, sDate, interieur);
    const double hGauche = firme.hauteur + succ.hauteur;
    // The 16 is 8 above and 8 below the text, matching the offsets used when the title and date
    // are drawn.
    const double hBoite = titre.hauteur + edite.hauteur + 16;
    TranchePdf t;
    t.hauteur = std::max(hGauche, hBoite);
    // Captured by copy, since the slice is drawn after `decouper` has returned and its locals are
    // gone.
    t.dessiner = [=](QPainter& p, double x, double y, double w) {
      firme.dessiner(p, x, y);
      succ.dessiner(p, x, y + firme.hauteur);
      const QRectF r(x + w - boite, y, boite, hBoite);
      QPainterPath chemin;
      chemin.addRoundedRect(r, 4, 4);
      // The saved state keeps the antialiasing and the blue pen from carrying over to whatever is
      // painted next.
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(chemin, QColor(0xE3, 0xEE, 0xFB));
      p.setPen(QPen(QColor(0x1E, 0x63, 0xC8), 0.8));
      p.drawPath(chemin);
      p.restore();
      titre.dessiner(p, r.x() + 8, r.y() + 8);
      edite.dessiner(p, r.x() + 8, r.y() + 8 + titre.hauteur);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _titre;
};

}  // namespace
}  // namespace recusLocataires

namespace recusLocataires {

// Takes the currency from the tenant's file, "FC" when the field is empty; the amount itself is
// not converted.
QString montantTexte(double montant, const Row& locataire) {
  QString devise = enTexte::champ(locataire, "devise");
  if (devise.isEmpty()) devise = QStringLiteral("FC");
  return montants::formatMontant(montant, devise);
}

// The amounts are printed as received, with no check that they add up. A negative `tranche` means
// that there is no instalment to show. With 300 due, 200 paid and a `tranche` of 50, the receipt
// shows "Versement de ce jour" 50 and "Total payé (cumul)" 200; with -1 the first row disappears
// and the second reads "Montant payé" 200. A `tranche` of 0 still counts as an instalment.
LignesRecu lignesLoyer(const Row& loc, double solde, const QString& datePaiement, const QString& periode,
                       const QString& statut, double deduit, double du, double paye, double reste,
                       double tranche) {
  const bool avecTranche = tranche >= 0;
  LignesRecu l{{QStringLiteral("Période"), periode, false},
               {QStringLiteral("Montant dû"), montantTexte(du, loc), false}};
  if (avecTranche) l.append({QStringLiteral("Versement de ce jour"), montantTexte(tranche, loc), true});
  l.append({avecTranche ? QStringLiteral("Total payé (cumul)") : QStringLiteral("Montant payé"),
            montantTexte(paye, loc), true});
  l.append({QStringLiteral("Reste à payer"), montantTexte(reste, loc), true});
  const QString date = HotelService::fmtDateConso(datePaiement);
  // The date has a meaning only once something was paid, so a receipt for zero carries none; a
  // date that formats to nothing is left out too.
  if (montants::centimes(paye) > 0 && !date.isEmpty())
    l.append({QStringLiteral("Date de paiement"), date, false});
  if (montants::centimes(deduit) > 0)
    l.append({QStringLiteral("Déduit de la garantie"), montantTexte(deduit, loc), false});
  l.append({QStringLiteral("Statut"), statut, false});
  l.append({QStringLiteral("Solde de garantie après"), montantTexte(solde, loc), false});
  return l;
}

// `solde` is the balance after the movement, printed as given and not worked out from `montant`.
// The amount is printed with the sign it came with, so the direction is told by the movement's
// label.
LignesRecu lignesGarantie(const Row& loc, double solde, const QString& motif, const QString& type,
                          double montant) {
  // Any other movement takes from the deposit.
  const QString mot = libellesCodes::libelleCode(
      type == QLatin1String("depot") || type == QLatin1String("restitution") ? type
                                                                             : QStringLiteral("deduction"));
  LignesRecu l{{QStringLiteral("Type de mouvement"), mot, false},
               {QStringLiteral("Montant"), montantTexte(montant, loc), true}};
  if (!motif.isEmpty()) l.append({QStringLiteral("Motif"), motif, false});
  l.append({QStringLiteral("Nouveau solde de garantie"), montantTexte(solde, loc), true});
  return l;
}

// Uses the same size and spacing as the rows of the A4 receipt in `document`; keep the two in
// step.
std::unique_ptr<BlocPdf> _kvRecu(const QString& libelle, const QString& valeur, bool bold) {
  return cleValeur(libelle, valeur, 11, bold, 2);
}

// The title box and the firm come from `HautEntete`, the tenant's lines follow below it. The name
// is printed even when empty, while the property and the telephone take a line only when they are
// filled in.
std::unique_ptr<BlocPdf> _enteteRecu(const QString& titre, const Row& loc) {
  auto pile = std::make_unique<PilePdf>(false);
  pile->ajouterBloc(std::make_unique<HautEntete>(titre));
  pile->ajouterBloc(std::make_unique<EspacePdf>(8));
  pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Locataire : ") + enTexte::champ(loc, "nom"),
                                               cadreImpression::style(11)));
  if (!enTexte::champ(loc, "bien").isEmpty())
    pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Bien : ") + enTexte::champ(loc, "bien"),
                                                 cadreImpression::style(10)));
  if (!enTexte::champ(loc, "tel").isEmpty())
    pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Tél : ") + enTexte::champ(loc, "tel"),
                                                 cadreImpression::style(10)));
  return pile;
}

// Only "thermique" selects the roll; any other value gives the A4 layout. Both branches print the
// same rows in the same order and differ in sizes, spacing and header, so a new piece of
// information in the header has to be added to each.
std::unique_ptr<DocumentPdf> document(const QString& format, const QString& titre, const Row& loc,
                                      const LignesRecu& lignes) {
  StylePdf merci;
  merci.italique = true;
  merci.alignement = AlignementPdf::centre;
  if (format == QLatin1String("thermique")) {
    auto doc = std::make_unique<DocumentPdf>(
        FormatPdf::rouleau(LargeurTicket::largeurPdfOu(kLargeurRouleau), kMargeRouleau));
    doc->ajouter<TextePdf>(preference::texte(QStringLiteral("entreprise")).toUpper(),
                           cadreImpression::style(10, true, AlignementPdf::centre));
    const QString succursale = preference::nomSuccursale();
    if (!succursale.isEmpty())
      doc->ajouter<TextePdf>(succursale, cadreImpression::style(7, false, AlignementPdf::centre));
    doc->ajouter<EspacePdf>(2);
    doc->ajouter<TextePdf>(titre, cadreImpression::style(9, true, AlignementPdf::centre));
    doc->ajouter<TextePdf>(editeLe(), cadreImpression::style(6, false, AlignementPdf::centre));
    doc->ajouter<FiletPdf>(0.6, Qt::black, false, 2.7);
    doc->ajouter<TextePdf>(QStringLiteral("Locataire : ") + enTexte::champ(loc, "nom"),
                           cadreImpression::style(8));
    if (!enTexte::champ(loc, "bien").isEmpty())
      doc->ajouter<TextePdf>(QStringLiteral("Bien : ") + enTexte::champ(loc, "bien"),
                             cadreImpression::style(7));
    if (!enTexte::champ(loc, "tel").isEmpty())
      doc->ajouter<TextePdf>(QStringLiteral("Tel : ") + enTexte::champ(loc, "tel"),
                             cadreImpression::style(7));
    doc->ajouter<FiletPdf>(0.6, Qt::black, false, 2.7);
    for (const LigneRecu& l : lignes) doc->ajouterBloc(cleValeur(l.libelle, l.valeur, 8, l.gras, 1));
    doc->ajouter<EspacePdf>(8);
    // The closing line shares one style between the formats, so its size must be set in each
    // branch before the text is added.
    merci.taille = PoliceRecu::auto_(7);
    doc->ajouter<TextePdf>(QStringLiteral("Merci de votre confiance."), merci);
    doc->setTitre(titre);
    return doc;
  }
  // The A4 header is one ready-made block, whereas the roll lists its centred lines one by one
  // above.
  auto entete = _enteteRecu(titre, loc);
  auto doc = std::make_unique<DocumentPdf>(FormatPdf::a4(kMargeA4));
  doc->ajouterBloc(std::move(entete));
  doc->ajouter<FiletPdf>();
  for (const LigneRecu& l : lignes) doc->ajouterBloc(cleValeur(l.libelle, l.valeur, 11, l.gras, 2));
  doc->ajouter<EspacePdf>(20);
  merci.taille = PoliceRecu::auto_(10);
  doc->ajouter<TextePdf>(QStringLiteral("Merci de votre confiance."), merci);
  doc->setTitre(titre);
  return doc;
}

namespace {
// Builds the common frame of a dialog, title and text, and gives back its column through `colonne`
// so that the caller can add buttons below. The dialog is neither shown nor set to delete itself:
// both are left to the caller. `ecran` must not be null.
QDialog* dialogue(QWidget* ecran, const QString& nom, const QString& titre, const QString& texte,
                  QVBoxLayout** colonne) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->setSpacing(10);
  auto* t = new QLabel(titre, d);
  t->setObjectName(QStringLiteral("titreDialogue"));
  t->setProperty("role", "sous-titre");
  police::gras(t);
  l->addWidget(t);
  auto* x = new QLabel(texte, d);
  x->setObjectName(QStringLiteral("texteDialogue"));
  x->setWordWrap(true);
  l->addWidget(x);
  clavier::retour(d);
  *colonne = l;
  return d;
}
QCoro::Task<QByteArray> octets(QByteArray pdf) { co_return pdf; }
// Built outside the coroutine: GCC 12 destroys a lambda temporary of an awaited expression twice.
ConstructeurPdf constructeur(const QByteArray& pdf) {
  // The requested paper format is ignored, because the pages were already laid out for the format
  // the user chose. The lambda owns a copy of the bytes and can be called more than once.
  return [pdf](FormatPdf) { return recusLocataires::octets(pdf); };
}
QCoro::Task<> imprimer(QByteArray pdf) {
  // The named local lives in the coroutine's frame, so it outlasts the whole wait for the print.
  const ConstructeurPdf constructeur = recusLocataires::constructeur(pdf);
  try {
    co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::document);
  } catch (const std::exception&) {
    // The print is offered again from the same dialog; a failure says nothing.
  }
}
}  // namespace

// Gives "thermique" or "a4", and nothing when the dialog is cancelled or dismissed, or when the
// screen is already gone. Callers must treat the empty result as a refusal, not as a default
// format.
QCoro::Task<std::optional<QString>> choisirFormat(QPointer<QWidget> ecran) {
  if (!ecran) co_return std::nullopt;
  QVBoxLayout* l = nullptr;
  QPointer<QDialog> d =
      recusLocataires::dialogue(ecran, QStringLiteral("dialogueFormatRecu"), QStringLiteral("Format du reçu"),
                                QStringLiteral("Choisissez le format d'impression."), &l);
  // Starts empty and is filled only by the two format buttons, so rejecting the dialog needs no
  // handling of its own. Shared ownership keeps the answer readable after the wait even if the
  // dialog and its connections are gone.
  auto choix = std::make_shared<std::optional<QString>>();
  QObject::connect(
      elementsHotel::boutonDialogue(d, l, QStringLiteral("Thermique 58 mm"), "formatThermique", "attention"),
      &QPushButton::clicked, d, [d, choix] {
        *choix = QStringLiteral("thermique");
        d->accept();
      });
  QObject::connect(elementsHotel::boutonDialogue(d, l, QStringLiteral("A4"), "formatA4", "primaire"),
                   &QPushButton::clicked, d, [d, choix] {
                     *choix = QStringLiteral("a4");
                     d->accept();
                   });
  QObject::connect(elementsHotel::boutonDialogue(d, l, QStringLiteral("Annuler"), "formatAnnuler", "discret"),
                   &QPushButton::clicked, d, &QDialog::reject);
  poserVoile(d);
  d->open();
  co_await qCoro(d.data(), &QDialog::finished);
  // The dialog belongs to the screen's window and can be destroyed with it, hence the test of the
  // guarded pointer before it is released.
  if (d) d->deleteLater();
  co_return *choix;
}

// Saves a lasting copy in the documents folder, named from `base` and the current time, for
// instance "situation_locataires_" followed by the stamp and ".pdf". An empty path stands for
// every failure, with no message. A file that already bears the same name is overwritten.
QString sauvegarder(const QByteArray& pdf, const QString& base) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  // `mkpath` also succeeds when the folder already exists, so the first save and the later ones
  // take the same path.
  if (dossier.isEmpty() || !QDir().mkpath(dossier)) return {};
  const QString chemin =
      QDir(dossier).filePath(base + QLatin1Char('_') + horloge::maintenant().toString(formatsDate::kFichier) +
                             QStringLiteral(".pdf"));
  QFile f(chemin);
  // Writing fewer bytes than the PDF holds counts as a failure, so the caller is not given a
  // truncated document to show.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size()) return {};
  return chemin;
}

// Returns the temporary file's path, or an empty one when rendering or writing fails; that failure
// is silent here, so the result is the only sign of it. As in the report, the path is returned
// without a dialog if the screen has gone.
QString _showRecuOptions(QWidget* ecranBrut, DocumentPdf& doc, const QString& base) {
  QPointer<QWidget> ecran(ecranBrut);
  QByteArray pdf;
  QString chemin;
  try {
    pdf = doc.produire();
    chemin = fichiersTemporaires::ecrire(base + QLatin1Char('_'), QStringLiteral(".pdf"), pdf);
  } catch (const std::exception&) {
    return {};
  }
  if (!ecran) return chemin;
  FeuilleActions f;
  f.nom = QStringLiteral("dialogueDocument");
  f.titre = QStringLiteral("Document généré");
  // The actions hold copies of the bytes, the path and the base name, never a reference to `doc`,
  // which the caller is free to destroy. Printing and saving use the bytes, while showing and
  // sharing use the temporary file.
  f.actions = {{QStringLiteral("Imprimer"), "documentImprimer", "primaire",
                [pdf] { lancerTache(imprimer(pdf), QStringLiteral("Reçu locataire")); }},
               {QStringLiteral("Afficher"), "documentAfficher", "secondaire",
                [ecran, chemin] {
                  if (ecran) elementsHotel::afficherPdf(ecran, chemin);
                }},
               {QStringLiteral("Partager"), "documentPartager", "secondaire",
                [ecran, chemin, base] { partage::partagerOuSignaler(ecran, chemin, base, QString()); }},
               {QStringLiteral("Sauvegarder"), "documentSauvegarder", "secondaire",
                [ecran, pdf, base] {
                  const QString copie = sauvegarder(pdf, base);
                  if (!copie.isEmpty() && ecran) elementsHotel::afficherPdf(ecran, copie);
                }},
               {QStringLiteral("Fermer"), "documentFermer", "discret", {}}};
  ouvrirFeuilleActions(ecran, f);
  return chemin;
}

// All but the screen is owned by value, as the choice of format can take any length of time. The
// screen is not tested here after the wait: `_showRecuOptions` does so itself, once the temporary
// file is written.
QCoro::Task<> _recuFormatChoisi(QPointer<QWidget> ecran, QString titre, QString base, Row locataire,
                                LignesRecu lignes) {
  const std::optional<QString> format = co_await choisirFormat(ecran);
  if (!format) co_return;
  std::unique_ptr<DocumentPdf> doc = document(*format, titre, locataire, lignes);
  _showRecuOptions(ecran, *doc, base);
}

}  // namespace recusLocataires
