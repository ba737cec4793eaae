/*
 * Turns one exchange operation, held as a map of database fields, into an on-screen summary, two
 * PDF layouts and a plain text to share. The constructor takes the operation, reads the letterhead
 * and operator once, builds the page and queues the first print. Printing goes through imprimer(),
 * which hands over a callable on document(); document() picks the A4 or roll layout from _format,
 * the value the format dialog changes. _impressionEnCours marks a print under way: it greys the
 * reprint button and keeps _format still. The helpers at the top read and word the fields, so the
 * screen, both PDFs and the shared text state the same amounts.
 */
#include "secteurs/change/impression_transaction_change.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/codes_barres_pdf.h"
#include "impression/impression_recu.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/change/services_change.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace impressionTransactionChange {
namespace {
// A key absent from the map gives an empty text, so the field prints blank instead of stopping the
// receipt.
QString valeur(const QVariantMap& op, const char* cle) {
  return op.value(QString::fromLatin1(cle)).toString();
}
// Who served it, as the screen shows it; a row without a name is signed by who prints it.
QString operateur(const QVariantMap& op, const ImpressionTransactionChange::Entete& e) {
  // A name made of spaces counts as missing. The fallback serves the PDFs; the on-screen summary
  // and the shared text call ServicesChange::operateur directly.
  return impressionTransactionChange::valeur(op, "nom_user").trimmed().isEmpty()
             ? e.nom
             : ServicesChange::operateur(op);
}
QString taux(const QVariantMap& op) {
  return montants::formatQuantiteFr(lecteurNombre::champ(op, "taux_applique"));
}
// The columns speak from the desk's side and the receipt from the client's: what the desk received
// (montant_recu) is what the client gave. With montant_recu 100 and provenance USD, the client's
// "Donné" line shows 100 in USD.
QString donne(const QVariantMap& op) {
  return montants::formatFr(lecteurNombre::champ(op, "montant_recu")) + QLatin1Char(' ') +
         impressionTransactionChange::valeur(op, "provenance");
}
// The mirror of donne(): what the desk handed over (montant_remis) is what the client received, in
// the currency named by restituer. Swapping the two fields would reverse the receipt.
QString valeurRecue(const QVariantMap& op) {
  return montants::formatFr(lecteurNombre::champ(op, "montant_remis")) + QLatin1Char(' ') +
         impressionTransactionChange::valeur(op, "restituer");
}

std::unique_ptr<BlocPdf> texte(const QString& t, StylePdf s) { return std::make_unique<TextePdf>(t, s); }
// The code carries the bare operation number and nothing else. One side length serves as both
// width and height, so the symbol stays square.
std::unique_ptr<BlocPdf> qr(const QString& iu, double cote) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, iu, cote, cote, AlignementPdf::centre);
}

const QString kSoulignes = QString(27, QLatin1Char('_'));
}  // namespace
}  // namespace impressionTransactionChange

// Blocks are laid out in the order they are added, so moving a call moves its part of the page.
// The time printed is the `moment` argument; the function does not read the clock itself.
QByteArray ImpressionTransactionChange::pdfA4(const QVariantMap& op, const Entete& e,
                                              const QDateTime& moment) {
  DocumentPdf doc(FormatPdf::a4(56.69));
  doc.setTitre(QStringLiteral("OPÉRATION DE CHANGE"));
  doc.ajouter<LignePdf>()
      .colonne(cadreImpression::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone))
      .colonne(impressionTransactionChange::texte(QStringLiteral("OPÉRATION DE CHANGE"),
                                                  cadreImpression::style(18, true, AlignementPdf::droite)),
               1.5);
  doc.ajouter<FiletPdf>(2, Qt::black, false, 2);
  doc.ajouter<EspacePdf>(20);

  // Filled first, then moved into the two-column row below; the pointer is empty after that move,
  // so further lines must be added before it.
  auto infos = std::make_unique<PilePdf>();
  infos->ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("Date: ") + moment.toString(formatsDate::kMomentSecondes), cadreImpression::style(11)));
  infos->ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("Opérateur: ") + impressionTransactionChange::operateur(op, e),
      cadreImpression::style(11)));
  infos->ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("N° Opération: ") + impressionTransactionChange::valeur(op, "iu"),
      cadreImpression::style(11)));
  doc.ajouter<LignePdf>()
      .colonne(std::move(infos))
      .colonne(impressionTransactionChange::texte(
          QStringLiteral("Client: ") + impressionTransactionChange::valeur(op, "client"),
          cadreImpression::style(11, false, AlignementPdf::droite)));
  doc.ajouter<EspacePdf>(20);

  // The given currency takes the place of the column headings, so the heading row is already the
  // first label and value pair. That is why its background is set to white and the rows that
  // follow begin with the amount given.
  auto& grille = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Devise donnée"), 0, 1},
                              {impressionTransactionChange::valeur(op, "provenance"), 0, 2}});
  grille.styleEntete = cadreImpression::style(11, true);
  grille.styleCorps = cadreImpression::style(11);
  grille.fondEntete = Qt::white;
  grille.couleurBordure = QColor(0xBD, 0xBD, 0xBD);
  grille.ajouterLigne({QStringLiteral("Montant donné"), impressionTransactionChange::donne(op)});
  grille.ajouterLigne({QStringLiteral("Devise reçue"), impressionTransactionChange::valeur(op, "restituer")});
  grille.ajouterLigne({QStringLiteral("Montant reçu"), impressionTransactionChange::valeurRecue(op)});
  grille.ajouterLigne({QStringLiteral("Taux appliqué"), impressionTransactionChange::taux(op)});
  doc.ajouter<EspacePdf>(20);

  // A reference to the group just added to the document: blocks added through `recap` go inside
  // the blue frame, while those added through `doc` go below it.
  auto& recap = doc.ajouter<GroupePdf>();
  recap.carte(QColor(), QColor(0x19, 0x76, 0xD2), 2, 20).arrondi(8);
  recap.ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("RÉCAPITULATIF"), cadreImpression::style(16, true, AlignementPdf::centre)));
  recap.ajouter<EspacePdf>(10);
  recap.ajouterBloc(
      impressionTransactionChange::texte(QStringLiteral("Donné: ") + impressionTransactionChange::donne(op),
                                         cadreImpression::style(12, false, AlignementPdf::centre)));
  recap.ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("Reçu: ") + impressionTransactionChange::valeurRecue(op),
      cadreImpression::style(12, false, AlignementPdf::centre)));
  doc.ajouter<EspacePdf>(30);

  // Builds one signature column: title, blank space to sign in, the underscore line, then the name
  // in bold. The alignment applies to all three texts, which lets the cashier's column sit left
  // and the client's right.
  const auto signature = [](const QString& titre, const QString& nom, AlignementPdf a) {
    auto pile = std::make_unique<PilePdf>();
    pile->ajouterBloc(impressionTransactionChange::texte(titre, cadreImpression::style(11, false, a)));
    pile->ajouterBloc(std::make_unique<EspacePdf>(40));
    pile->ajouterBloc(impressionTransactionChange::texte(impressionTransactionChange::kSoulignes,
                                                         cadreImpression::style(11, false, a)));
    pile->ajouterBloc(impressionTransactionChange::texte(nom, cadreImpression::style(11, true, a)));
    return pile;
  };
  // The signature carries the recorded name itself rather than the wording of
  // ServicesChange::operateur, but falls back in the same way: a nom_user of two spaces trims to
  // nothing and e.nom signs.
  const QString caissier = impressionTransactionChange::valeur(op, "nom_user").trimmed();
  doc.ajouter<LignePdf>()
      .colonne(signature(QStringLiteral("Signature du caissier"), caissier.isEmpty() ? e.nom : caissier,
                         AlignementPdf::gauche))
      .colonne(signature(QStringLiteral("Signature du client"),
                         impressionTransactionChange::valeur(op, "client").trimmed(), AlignementPdf::droite));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(1, Qt::black, false, 4);
  doc.ajouterBloc(impressionTransactionChange::qr(impressionTransactionChange::valeur(op, "iu"), 60));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(impressionTransactionChange::texte(
      QStringLiteral("Scannez pour vérifier"),
      cadreImpression::style(9, false, AlignementPdf::centre, Qt::black, true)));
  return doc.produire();
}

QByteArray ImpressionTransactionChange::pdfThermique(const QVariantMap& op, const Entete& e,
                                                     const QDateTime& moment) {
  // The format is kept in a variable because its width is needed again for the stamp overlay, not
  // just to create the document.
  const FormatPdf format = cadreImpression::formatRouleau();
  const double largeur = format.largeur;
  DocumentPdf doc(format);
  doc.setTitre(QStringLiteral("OPÉRATION DE CHANGE"));
  // The overlay is optional. Without one the ticket is produced with no foreground; with one, it
  // is moved into the document.
  if (auto calque = CachetRecu::calque(largeur)) doc.setPremierPlan(std::move(*calque));
  const auto centre = [](double taille, bool gras = false, bool italique = false) {
    return cadreImpression::style(taille, gras, AlignementPdf::centre, Qt::black, italique);
  };
  cadreImpression::enteteRouleau(
      doc, {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("OPÉRATION DE CHANGE"), false, 1});
  // Adds one row per pair, with the label in a fixed width so that labels of different lengths
  // leave the same room for the value. The list is used up during the call, so passing temporaries
  // is fine.
  const auto lignes = [&doc](std::initializer_list<std::pair<const char*, QString>> l) {
    for (const auto& [libelle, valeur] : l) {
      doc.ajouter<EspacePdf>(1);
      // The labels are decoded as UTF-8 because several hold accents or signs, such as "N°
      // Opération:"; reading them as Latin-1 would garble those characters.
      doc.ajouter<LignePdf>()
          .colonneFixe(
              impressionTransactionChange::texte(QString::fromUtf8(libelle), cadreImpression::style(8)), 58)
          .colonne(impressionTransactionChange::texte(
              valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
      doc.ajouter<EspacePdf>(1);
    }
  };
  lignes({{"Date:", moment.toString(formatsDate::kMomentSecondes)},
          {"N° Opération:", impressionTransactionChange::valeur(op, "iu")},
          {"Opérateur:", impressionTransactionChange::operateur(op, e)},
          {"Client:", impressionTransactionChange::valeur(op, "client")}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  lignes({{"Donne:", impressionTransactionChange::donne(op)},
          {"Reçoit:", impressionTransactionChange::valeurRecue(op)},
          {"Taux appliqué:", impressionTransactionChange::taux(op)}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  doc.ajouterBloc(impressionTransactionChange::qr(impressionTransactionChange::valeur(op, "iu"), 50));
  // An absent footer can also arrive as the four-letter text "null", which must not be printed
  // under the code.
  if (!e.mention.isEmpty() && e.mention != QLatin1String("null")) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouterBloc(impressionTransactionChange::texte(e.mention, centre(8, false, true)));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  // The comparison is exact: "oui" prints the two credit lines, while an empty value or "Oui"
  // leaves them out.
  if (e.meruva == QLatin1String("oui")) {
    doc.ajouterBloc(impressionTransactionChange::texte(QStringLiteral("Application: MERUVA"), centre(7)));
    doc.ajouterBloc(impressionTransactionChange::texte(QStringLiteral("par Quovane"), centre(7)));
  }
  return doc.produire();
}

ImpressionTransactionChange::ImpressionTransactionChange(QVariantMap operation, QWidget* parent)
    : QWidget(parent), _operation(std::move(operation)) {
  setObjectName(QStringLiteral("ImpressionTransactionChange"));
  // Read once, when the page is built: reprints from this page reuse the same letterhead and
  // operator even if the settings change meanwhile.
  const EtatCadreImpression etat = cadreImpression::lireEtat();
  _entete.entreprise = etat.entreprise;
  _entete.adresse = etat.adresse;
  _entete.telephone = etat.telephone;
  _entete.mention = etat.mention;
  _entete.meruva = etat.meruva;
  _entete.nom = etat.operateur;
  _entete.logo = etat.logo;

  auto* racine = disposition::colonne(this, {}, 0);
  // Filled in by barreTitre() through the pointer's address, so the title bar must be created
  // before any button is added to `droite`.
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Reçu de change"), &droite));
  _imprimerBarre = bouton::simple(QStringLiteral("🖨"), this, {}, QStringLiteral("imprimerBarre"));
  _imprimerBarre->setToolTip(QStringLiteral("Imprimer"));
  // The button shows a symbol alone, so its purpose is given in words to the tooltip and to screen
  // readers.
  _imprimerBarre->setAccessibleName(QStringLiteral("Imprimer"));
  connect(_imprimerBarre, &QPushButton::clicked, this, &ImpressionTransactionChange::ouvrirFormat);
  droite->addWidget(_imprimerBarre);
  auto* partagerBarre = bouton::simple(QStringLiteral("⤴"), this, {}, QStringLiteral("partagerBarre"));
  partagerBarre->setToolTip(QStringLiteral("Partager"));
  partagerBarre->setAccessibleName(QStringLiteral("Partager"));
  connect(partagerBarre, &QPushButton::clicked, this, &ImpressionTransactionChange::partager);
  droite->addWidget(partagerBarre);

  auto* defile = defilement::zone(this);
  auto* corps = surface::fond(defile, "transparent");
  auto* lc = disposition::colonne(corps, {20, 20, 20, 20}, 16);
  // The variable has the same name as the namespace. This compiles because a name followed by `::`
  // is looked up among namespaces and types, not variables; `libelle` in the `ligne` lambda relies
  // on the same rule.
  auto* carte = carte::cadre(corps, QStringLiteral("detail"));
  carte->setMaximumWidth(620);
  auto* lcar = disposition::colonne(carte, {18, 16, 18, 16});
  lcar->addWidget(libelle::simple(QStringLiteral("Détail de l'opération"), carte, "sous-titre"));
  const auto filet = [&] {
    auto* f = new QFrame(carte);
    f->setFrameShape(QFrame::HLine);
    lcar->addWidget(f);
  };
  filet();
  const QString brute = impressionTransactionChange::valeur(_operation, "date_operation");
  // A date that does not match the stored format is shown as it stands in the row, so an
  // unexpected value remains readable instead of turning blank.
  const QDateTime d = QDateTime::fromString(brute, formatsDate::kMomentStocke);
  const QString date = d.isValid() ? d.toString(formatsDate::kMomentSecondes) : brute;
  // Numbers the value labels in call order: detail_0 is the operation number, detail_1 the date,
  // and so on to detail_6 for the rate. Inserting a line in the middle renames those after it,
  // which matters to anything that finds them by object name.
  int i = 0;
  const auto ligne = [&](const char* libelle, const QString& valeur) {
    auto* l = new QHBoxLayout;
    auto* g = libelle::simple(QString::fromUtf8(libelle), carte);
    g->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* v = libelle::simple(valeur, carte);
    v->setObjectName(QStringLiteral("detail_%1").arg(i++));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    l->addWidget(g);
    l->addWidget(v, 1);
    lcar->addLayout(l);
  };
  ligne("N° Opération :", impressionTransactionChange::valeur(_operation, "iu"));
  ligne("Date :", date);
  ligne("Opérateur :", ServicesChange::operateur(_operation));
  ligne("Client :", impressionTransactionChange::valeur(_operation, "client"));
  filet();
  ligne("Donné :", impressionTransactionChange::donne(_operation));
  ligne("Reçu :", impressionTransactionChange::valeurRecue(_operation));
  ligne("Taux appliqué :", impressionTransactionChange::taux(_operation));
  lc->addWidget(carte, 0, Qt::AlignHCenter);
  auto* boutons = new QHBoxLayout;
  _reimprimer =
      bouton::simple(QStringLiteral("Réimprimer"), corps, "primaire", QStringLiteral("reimprimer"), 44);
  connect(_reimprimer, &QPushButton::clicked, this, &ImpressionTransactionChange::ouvrirFormat);
  auto* partagerB =
      bouton::simple(QStringLiteral("Partager"), corps, "secondaire", QStringLiteral("partager"), 44);
  connect(partagerB, &QPushButton::clicked, this, &ImpressionTransactionChange::partager);
  boutons->addWidget(_reimprimer);
  boutons->addWidget(partagerB);
  // A layout has no maximum width of its own, so the buttons sit in a widget given the same limits
  // as the card, 420 to 620. With the layout's margins at 0, their edges line up with it.
  auto* cadreBoutons = new QWidget(corps);
  cadreBoutons->setMaximumWidth(620);
  cadreBoutons->setLayout(boutons);
  boutons->setContentsMargins(0, 0, 0, 0);
  lc->addWidget(cadreBoutons, 0, Qt::AlignHCenter);
  carte->setMinimumWidth(420);
  cadreBoutons->setMinimumWidth(420);
  lc->addStretch(1);
  defile->setWidget(corps);
  racine->addWidget(defile, 1);
  clavier::retour(this);

  // Printed once by itself, as an A4 page, when the first frame is up.
  _format = QStringLiteral("a4");
  // The zero delay lets the constructor finish and control return to the event loop first. With
  // `this` as context, the call is dropped if the page is destroyed before then. majBoutons() uses
  // _reimprimer, so the print must not start before the buttons exist.
  QTimer::singleShot(0, this, [this] { lancerTache(imprimer(), QStringLiteral("Reçu de change")); });
}

QByteArray ImpressionTransactionChange::document(const QDateTime& moment) const {
  // Any value other than "thermique" gives the A4 page, so an unknown format still produces a
  // document.
  return _format == QLatin1String("thermique") ? pdfThermique(_operation, _entete, moment)
                                               : pdfA4(_operation, _entete, moment);
}

// Plain lines between two dash rules, ending with a newline. Amounts and rate come from the
// helpers used by the PDFs, so a change of number format reaches the shared text too.
QString ImpressionTransactionChange::textePartage(const QDateTime& moment) const {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList lignes{
      QStringLiteral("OPÉRATION DE CHANGE"),
      tirets,
      QStringLiteral("Donné : ") + impressionTransactionChange::donne(_operation),
      QStringLiteral("Reçu : ") + impressionTransactionChange::valeurRecue(_operation),
      QStringLiteral("Taux : ") + impressionTransactionChange::taux(_operation),
      QStringLiteral("N° Opération : ") + impressionTransactionChange::valeur(_operation, "iu"),
      QStringLiteral("Date : ") + moment.toString(formatsDate::kMoment),
      QStringLiteral("Opérateur : ") + ServicesChange::operateur(_operation),
      tirets,
      QStringLiteral("Merci de votre confiance")};
  return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Reads the flag rather than taking a value, so it has to be called after _impressionEnCours has
// changed.
void ImpressionTransactionChange::majBoutons() { _reimprimer->setEnabled(!_impressionEnCours); }

// Not a coroutine itself: it passes on the task of impressionRecu::imprimer. The PDF is given as a
// callable, so its time is taken when the document is built. _format is read here for the roll
// flag and again inside document(); the guard in ouvrirFormat() keeps the two in agreement during
// a print. The milliseconds in the name tell successive prints apart.
QCoro::Task<> ImpressionTransactionChange::imprimer() {
  return impressionRecu::imprimer(
      this,
      {[this] { return document(horloge::maintenant()); },
       QStringLiteral("Operation_Change_") + QString::number(horloge::maintenant().toMSecsSinceEpoch()),
       _format == QLatin1String("thermique"), _impressionEnCours},
      [this](bool oui) {
        // Set before the refresh below, which reads it.
        _impressionEnCours = oui;
        majBoutons();
      });
}

// The dialog opens on the current _format and a new choice is stored there, so it is also the
// format offered next time. The first callback records the choice and the second starts the print,
// which reads it back through document().
void ImpressionTransactionChange::ouvrirFormat() {
  impressionRecu::dialogueFormat(
      this,
      {.format = _format,
       .choix = impressionRecu::choixRouleauA4("Format Thermique (80mm)"),
       .choixImmediat = false},
      [this](const QString& v) {
        // A print under way takes no other request.
        if (!_impressionEnCours) _format = v;
      },
      [this] { lancerTache(imprimer(), QStringLiteral("Reçu de change")); });
}

// The text is built once and used both as the file's content and as the shared message, so the two
// carry the same time. The file is named after the operation number: number 123 gives
// change_123.txt.
void ImpressionTransactionChange::partager() {
  const QString texte = textePartage(horloge::maintenant());
  const QString fichier = copieTravail::ecrireSous(
      texte.toUtf8(), QStringLiteral("change_") + impressionTransactionChange::valeur(_operation, "iu") +
                          QStringLiteral(".txt"));
  partage::partagerOuSignaler(this, fichier, QStringLiteral("OPÉRATION DE CHANGE"), texte);
}
