/*
 * Shows the receipt of one savings operation and prints or shares it. The constructor takes a
 * snapshot of the letterhead, lays out the detail card and queues a first A4 print; later prints
 * go through the format dialog. Both PDF layouts and the card on screen draw their rows from
 * `_lignes`, while the shared text builds its own. Printing is a coroutine that may outlive the
 * widget, so it holds a guarded pointer and lets one job run at a time through
 * `_impressionEnCours`.
 */
#include "secteurs/epargne_cartes/imprimer_carte_epargne.h"

#include <QDebug>
#include <QDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/codes_barres_pdf.h"
#include "impression/impression_recu.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "impression/polices_pdf.h"
#include "recus/etat_cadre_impression.h"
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

namespace imprimerCarteEpargne {
namespace {
const QColor kBleu{0x0D, 0x47, 0xA1};

// An operation without a "type" key counts as a deposit and so shows its number of boxes. The
// default depends on the key being absent: a key that is present but empty does not get it.
QString type(const QVariantMap& d) {
  return d.contains(QStringLiteral("type")) ? enTexte::champ(d, "type") : QStringLiteral("depot");
}
QString titre(const QVariantMap& d) {
  return d.contains(QStringLiteral("titre")) ? enTexte::champ(d, "titre") : QStringLiteral("Opération");
}
// French upper-casing keeps the accents: "Dépôt" becomes "DÉPÔT".
QString enteteRecu(const QVariantMap& d) {
  return QStringLiteral("REÇU - ") + QLocale(QLocale::French).toUpper(imprimerCarteEpargne::titre(d));
}
QString argent(const QVariantMap& d, const char* cle) { return montants::formatChamp(d, cle); }
// The cast to a whole number keeps decimals out of the printed count.
QString cases(const QVariantMap& d) {
  return QString::number(qint64(lecteurNombre::champ(d, "nombre_case")));
}

// Sizes go through PoliceRecu::auto_, so the figure given by a caller is a request and may differ
// from the size printed.
StylePdf style(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche,
               bool italique = false, QColor couleur = Qt::black) {
  return StylePdf{PoliceRecu::auto_(taille), gras, italique, couleur, a};
}
std::unique_ptr<BlocPdf> texteBloc(const QString& t, StylePdf s) { return std::make_unique<TextePdf>(t, s); }
// An empty identifier is replaced by one space, so the symbol is never asked to encode an empty
// text.
std::unique_ptr<BlocPdf> qr(const QString& iu, double cote, AlignementPdf a = AlignementPdf::centre) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, iu.isEmpty() ? QStringLiteral(" ") : iu, cote, cote,
                                         a);
}

// The A4 lines: two bordered columns 1 to 2, the first line as the header row, repeated on a
// continued page, with its value centred.
class TableauRecu : public BlocPdf {
 public:
  explicit TableauRecu(ImprimerCarteEpargne::Lignes lignes) : _lignes(std::move(lignes)) {}
  // Turns each line into one slice of the page. The label column takes a third of the width: 540
  // gives 180 for the label and 360 for the value. Texts are measured 10 narrower than their
  // column, which leaves 5 on each side, and the row is as high as the taller text plus 10.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    if (_lignes.isEmpty()) return d;
    const double g = largeur / 3;
    for (int i = 0; i < _lignes.size(); ++i) {
      const bool entete = i == 0;
      const double taille = PoliceRecu::auto_(entete ? 10 : 12);
      const TexteMesurePdf libelle = mesurerTextePdf(_lignes[i].first, StylePdf{taille}, g - 10);
      const TexteMesurePdf valeur = mesurerTextePdf(
          _lignes[i].second,
          StylePdf{taille, false, false, Qt::black, entete ? AlignementPdf::centre : AlignementPdf::gauche},
          largeur - g - 10);
      const double h = std::max(libelle.hauteur, valeur.hauteur) + 10;
      TranchePdf t;
      t.hauteur = h;
      // Ties the header to the first row after it, so it is not left alone at the foot of a page.
      t.lieeALaSuivante = entete;
      // Copies everything it needs, because the slice is drawn after this method has returned and
      // its locals are gone. It must not capture by reference.
      t.dessiner = [=](QPainter& p, double x, double y, double l) {
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, y, g, h));
        p.drawRect(QRectF(x + g, y, l - g, h));
        // The label is centred in the row's height while the value starts 5 from the top. In a row
        // 50 high, a label 12 high starts 19 down.
        libelle.dessiner(p, x + 5, y + (h - libelle.hauteur) / 2);
        valeur.dessiner(p, x + g + 5, y + 5);
      };
      d.tranches.push_back(t);
      if (entete) d.enteteRepete = t;
    }
    return d;
  }

 private:
  ImprimerCarteEpargne::Lignes _lignes;
};
}  // namespace
}  // namespace imprimerCarteEpargne

// Called once by the constructor, so each print and share from this page uses the same letterhead,
// even if the preferences change while it is open.
ImprimerCarteEpargne::Entete ImprimerCarteEpargne::lireEntete(const QVariantMap& donnees) {
  const EnteteEntreprise f = EnteteEntreprise::lire({.entreprise = QStringLiteral("Association")});
  Entete e;
  e.entreprise = f.entreprise;
  e.adresse = f.adresse;
  e.telephone = f.telephone;
  e.mention = preference::texte(QStringLiteral("mention_facture"));
  e.meruva = preference::texte(QStringLiteral("meruva"));
  e.agent = enTexte::champ(donnees, "user");
  // The user recorded with the operation comes first; the name from the letterhead only stands in
  // when there is none.
  if (e.agent.isEmpty()) e.agent = f.nom;
  e.logo = blocsRecu::logoDocuments();
  return e;
}

// The order here is the order on screen and on paper. The member must stay first, because the A4
// table draws its first line as the header row. The phone, the period and the number of boxes are
// left out when they do not apply, so a line's position is not fixed.
ImprimerCarteEpargne::Lignes ImprimerCarteEpargne::_lignes(const QVariantMap& d, const QString& agent) {
  Lignes l;
  l.append({QStringLiteral("Membre"), enTexte::champ(d, "membre")});
  if (!enTexte::champ(d, "telephone").isEmpty())
    l.append({QStringLiteral("Téléphone"), enTexte::champ(d, "telephone")});
  l.append({QStringLiteral("Opération"), imprimerCarteEpargne::titre(d)});
  l.append({QStringLiteral("N° Carte"), enTexte::champ(d, "numero")});
  l.append({QStringLiteral("Mise"), imprimerCarteEpargne::argent(d, "mise")});
  // Either half is enough for the line to appear; trimming removes the space left by the missing
  // one, so a month alone gives "Mars".
  if (!enTexte::champ(d, "mois").isEmpty() || !enTexte::champ(d, "annee").isEmpty())
    l.append({QStringLiteral("Période"),
              (enTexte::champ(d, "mois") + QLatin1Char(' ') + enTexte::champ(d, "annee")).trimmed()});
  // A withdrawal pays out the balance and has no box count to show.
  if (imprimerCarteEpargne::type(d) == QLatin1String("depot"))
    l.append({QStringLiteral("Nombre de cases"), imprimerCarteEpargne::cases(d)});
  l.append({QStringLiteral("Montant"), imprimerCarteEpargne::argent(d, "montant")});
  l.append({QStringLiteral("Solde"), imprimerCarteEpargne::argent(d, "solde")});
  l.append({QStringLiteral("Date"), enTexte::champ(d, "date_operation")});
  l.append({QStringLiteral("Agent"), agent});
  l.append({QStringLiteral("N° Reçu"), enTexte::champ(d, "iu")});
  return l;
}

// Blocks come out in the order they are added. `edition` is passed in and not read here, so the
// same arguments give the same edition line.
QByteArray ImprimerCarteEpargne::_createPdfA4(const QVariantMap& d, const Entete& e,
                                              const QDateTime& edition) {
  DocumentPdf doc(FormatPdf::a4(28));
  const QString iu = enTexte::champ(d, "iu");
  auto gauche = cadreImpression::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone,
                                         imprimerCarteEpargne::kBleu, true);
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(imprimerCarteEpargne::texteBloc(
      imprimerCarteEpargne::enteteRecu(d),
      imprimerCarteEpargne::style(16, true, AlignementPdf::droite, false, imprimerCarteEpargne::kBleu)));
  droite->ajouterBloc(std::make_unique<EspacePdf>(8));
  droite->ajouterBloc(imprimerCarteEpargne::qr(iu, 80, AlignementPdf::droite));
  // The two columns are moved into the row, which owns them from here on; `gauche` and `droite`
  // are empty afterwards.
  doc.ajouter<LignePdf>(12).colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<EspacePdf>(4);
  doc.ajouter<FiletPdf>(2, imprimerCarteEpargne::kBleu, false, 0);
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(imprimerCarteEpargne::texteBloc(
      QStringLiteral("Date d'édition : ") + edition.toString(formatsDate::kMoment),
      imprimerCarteEpargne::style(11)));
  doc.ajouterBloc(
      imprimerCarteEpargne::texteBloc(QStringLiteral("Agent : ") + e.agent, imprimerCarteEpargne::style(11)));
  doc.ajouter<EspacePdf>(16);
  doc.ajouter<imprimerCarteEpargne::TableauRecu>(_lignes(d, e.agent));
  doc.ajouter<EspacePdf>(24);
  // Repeats the code from the page header, a little smaller, next to the invitation to scan it;
  // both carry the same receipt identifier.
  doc.ajouterBloc(imprimerCarteEpargne::qr(iu, 70));
  doc.ajouter<EspacePdf>(6);
  doc.ajouterBloc(
      imprimerCarteEpargne::texteBloc(QStringLiteral("Scannez pour vérifier"),
                                      imprimerCarteEpargne::style(9, false, AlignementPdf::centre, true)));
  return doc.produire();
}

// Lays out the same lines for a paper roll. The width comes from the same call as in `_imprimer`,
// so the document and the format given to the print layer agree; change both together.
QByteArray ImprimerCarteEpargne::_createPdfThermique(const QVariantMap& d, const Entete& e) {
  const double largeur = LargeurTicket::largeurPdfOu(164.41);
  FormatPdf format;
  format.largeur = largeur;
  format.hauteur = 283.46;
  DocumentPdf doc(format.avecMarge(2));
  // The stamp layer is optional, and the receipt is produced without it when there is none for
  // this width.
  if (auto calque = CachetRecu::calque(largeur)) doc.setPremierPlan(std::move(*calque));
  const auto centre = [](double taille, bool gras = false, bool italique = false) {
    return imprimerCarteEpargne::style(taille, gras, AlignementPdf::centre, italique);
  };
  cadreImpression::enteteRouleau(
      doc, {e.logo, e.entreprise, e.adresse, e.telephone, imprimerCarteEpargne::enteteRecu(d), true, 1});
  for (const auto& [libelle, valeur] : _lignes(d, e.agent)) {
    doc.ajouter<EspacePdf>(1);
    // The label column has a fixed width, so the values line up from one row to the next and take
    // whatever the roll leaves.
    doc.ajouter<LignePdf>(4)
        .colonneFixe(
            imprimerCarteEpargne::texteBloc(libelle + QLatin1Char(':'),
                                            imprimerCarteEpargne::style(8, false, AlignementPdf::gauche,
                                                                        false, QColor(0x61, 0x61, 0x61))),
            52)
        .colonne(imprimerCarteEpargne::texteBloc(valeur, imprimerCarteEpargne::style(8, true)));
    doc.ajouter<EspacePdf>(1);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  doc.ajouterBloc(imprimerCarteEpargne::qr(enTexte::champ(d, "iu"), 50));
  // The preference can hold the word "null" as text, which must not be printed as if it were a
  // message.
  if (!e.mention.isEmpty() && e.mention != QLatin1String("null")) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouterBloc(imprimerCarteEpargne::texteBloc(e.mention, centre(8, false, true)));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  // Only the exact value "oui" prints these two lines; an unset preference leaves them out.
  if (e.meruva == QLatin1String("oui")) {
    doc.ajouterBloc(imprimerCarteEpargne::texteBloc(QStringLiteral("Application: MERUVA"), centre(7)));
    doc.ajouterBloc(imprimerCarteEpargne::texteBloc(QStringLiteral("par Quovane"), centre(7)));
  }
  return doc.produire();
}

// Writes its own list and does not use `_lignes`: the phone and the period are not in it, and a
// line added there has to be added here as well to reach the shared text.
QString ImprimerCarteEpargne::textePartage(const QVariantMap& d, const Entete& e) {
  const QString tirets(19, QLatin1Char('-'));
  QStringList l{imprimerCarteEpargne::enteteRecu(d) + QStringLiteral(" — ") + e.entreprise, tirets,
                QStringLiteral("Membre : ") + enTexte::champ(d, "membre"),
                QStringLiteral("N° Carte : ") + enTexte::champ(d, "numero"),
                QStringLiteral("Mise : ") + imprimerCarteEpargne::argent(d, "mise")};
  if (imprimerCarteEpargne::type(d) == QLatin1String("depot"))
    l << QStringLiteral("Nombre de cases : ") + imprimerCarteEpargne::cases(d);
  l << QStringLiteral("Montant : ") + imprimerCarteEpargne::argent(d, "montant")
    << QStringLiteral("Solde : ") + imprimerCarteEpargne::argent(d, "solde")
    << QStringLiteral("Date : ") + enTexte::champ(d, "date_operation") << QStringLiteral("Agent : ") + e.agent
    << QStringLiteral("N° Reçu : ") + enTexte::champ(d, "iu") << tirets
    << QStringLiteral("Merci de votre confiance");
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

ImprimerCarteEpargne::ImprimerCarteEpargne(QVariantMap donnees, QWidget* parent)
    : QWidget(parent), _donnees(std::move(donnees)) {
  setObjectName(QStringLiteral("ImprimerCarteEpargne"));
  // Must come before the card is filled, since the agent's line is taken from `_entete`.
  _entete = lireEntete(_donnees);

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Reçu d'opération"), &droite));
  // The lambda has the same name as the `bouton` namespace. The calls inside still reach the
  // namespace, because a name before `::` is looked up without regard to variables. It also relies
  // on `droite`, which barreTitre has just filled in.
  const auto bouton = [&](const char* nom, const char* glyphe, const char* aide) {
    auto* b =
        bouton::outil(QString::fromUtf8(glyphe), QString::fromUtf8(aide), this, QString::fromLatin1(nom));
    b->setAccessibleName(QString::fromUtf8(aide));
    b->setAutoRaise(true);
    droite->addWidget(b);
    return b;
  };
  connect(bouton("imprimerBarre", "🖨", "Imprimer"), &QToolButton::clicked, this,
          &ImprimerCarteEpargne::montrerChoixFormat);
  connect(bouton("partagerBarre", "⤴", "Partager"), &QToolButton::clicked, this,
          &ImprimerCarteEpargne::_partager);

  auto* defile = defilement::zone(this);
  auto* corps = surface::fond(defile, "transparent");
  auto* lc = disposition::colonne(corps, {16, 16, 16, 16}, 0);
  auto* carte = carte::cadre(corps, QStringLiteral("detail"));
  carte->setMaximumWidth(620);
  carte->setMinimumWidth(380);
  auto* lcar = disposition::colonne(carte, {16, 16, 16, 16}, 0);
  auto* titre = libelle::simple(QStringLiteral("Détail - ") + imprimerCarteEpargne::titre(_donnees), carte);
  titre->setObjectName(QStringLiteral("titreDetail"));
  QFont ft = titre->font();
  ft.setPointSizeF(15);
  ft.setBold(true);
  titre->setFont(ft);
  lcar->addWidget(titre);
  lcar->addSpacing(8);
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  lcar->addWidget(filet);
  lcar->addSpacing(6);
  int i = 0;
  for (const auto& [libelle, valeur] : _lignes(_donnees, _entete.agent)) {
    auto* l = disposition::ligne(nullptr, {0, 4, 0, 4}, 8);
    auto* g = libelle::simple(libelle + QStringLiteral(" :"), carte, "discret");
    g->setFixedWidth(120);
    g->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* v = libelle::simple(valeur, carte);
    // Numbers the lines actually shown, so names shift with the optional ones: "Opération" is
    // ligne_2 when there is a phone number and ligne_1 when there is none.
    v->setObjectName(QStringLiteral("ligne_%1").arg(i++));
    v->setWordWrap(true);
    v->setStyleSheet(QStringLiteral("font-weight: 600;"));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the label level with the first line of a value that wraps.
    l->addWidget(g, 0, Qt::AlignTop);
    l->addWidget(v, 1);
    lcar->addLayout(l);
  }
  lc->addWidget(carte, 0, Qt::AlignHCenter);
  lc->addSpacing(20);
  auto* cadreBoutons = new QWidget(corps);
  cadreBoutons->setMaximumWidth(620);
  cadreBoutons->setMinimumWidth(380);
  auto* boutons = disposition::ligne(cadreBoutons, {}, 10);
  _reimprimer = bouton::simple(QStringLiteral("🖨  Réimprimer"), cadreBoutons, "primaire",
                               QStringLiteral("reimprimer"), 44);
  connect(_reimprimer, &QPushButton::clicked, this, &ImprimerCarteEpargne::montrerChoixFormat);
  auto* partager =
      bouton::simple(QStringLiteral("⤴  Partager"), cadreBoutons, "succes", QStringLiteral("partager"), 44);
  connect(partager, &QPushButton::clicked, this, &ImprimerCarteEpargne::_partager);
  boutons->addWidget(_reimprimer, 1);
  boutons->addWidget(partager, 1);
  lc->addWidget(cadreBoutons, 0, Qt::AlignHCenter);
  lc->addStretch(1);
  defile->setWidget(corps);
  racine->addWidget(defile, 1);
  clavier::premierFocus(this, _reimprimer);
  clavier::retour(this);
  _autoPrint();
}

// Sets the format that the dialog will later propose as the current one. The timer is tied to
// `this`, so nothing is printed if the page is destroyed before the event loop gets to it.
void ImprimerCarteEpargne::_autoPrint() {
  _format = QStringLiteral("a4");
  // Once the first frame is up, without a question.
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), QStringLiteral("Reçu épargne")); });
}

// Anything other than "thermique" gives the A4 page. The clock is read at each call, so a reprint
// on A4 carries its own edition time; the roll shows no such line.
QByteArray ImprimerCarteEpargne::document(const QString& format) const {
  return format == QLatin1String("thermique") ? _createPdfThermique(_donnees, _entete)
                                              : _createPdfA4(_donnees, _entete, horloge::maintenant());
}

// Only the large button is greyed out. A print asked for from the title bar during a job ends at
// the guard in `_imprimer`.
void ImprimerCarteEpargne::majBoutons() { _reimprimer->setEnabled(!_impressionEnCours); }

QCoro::Task<> ImprimerCarteEpargne::_imprimer() {
  // Nothing is awaited between this test and the line that sets the flag, so two requests on the
  // interface thread cannot both get through.
  if (_impressionEnCours) co_return;
  _impressionEnCours = true;
  majBoutons();
  // The page can be closed while the print layer is awaited. From then on `this` may dangle, so
  // the code after the wait goes through `self`.
  QPointer<ImprimerCarteEpargne> self(this);
  try {
    OptionsImpression options;
    // The time in milliseconds gives successive prints of the same receipt different names.
    options.nom =
        QStringLiteral("Recu_epargne_") + QString::number(horloge::maintenant().toMSecsSinceEpoch());
    if (_format == QLatin1String("thermique"))
      options.format = FormatPdf::rouleau(LargeurTicket::largeurPdfOu(164.41));
    // Built once the print layer has loaded the receipt font sizes, stamp and roll width.
    ConstructeurPdf constructeur = [self, format = _format](FormatPdf) -> QCoro::Task<QByteArray> {
      // The builder runs later and may find the page gone; it then throws, as there is no data
      // left to draw from. `format` was copied when the job started, so a new choice in the dialog
      // does not alter a job already under way.
      if (!self) throw ErreurMeruva(QStringLiteral("Le reçu a été fermé."));
      co_return self->document(format);
    };
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::recu, options);
  } catch (const std::exception& e) {
    // With the page closed there is nowhere to show the message, and the error is dropped without
    // one.
    if (self) BarreMessage::montrer(self, QStringLiteral("Erreur impression: ") + texteErreur(e), 4000);
  }
  // Success and failure both arrive here, so the flag is cleared and impressionTerminee() is
  // emitted in either case. If the page no longer exists, none of its members may be touched.
  if (!self) co_return;
  _impressionEnCours = false;
  majBoutons();
  Q_EMIT impressionTerminee();
}

void ImprimerCarteEpargne::montrerChoixFormat() {
  // Both callbacks may run after the page has closed, so they test this pointer first and do
  // nothing if it is null.
  QPointer<ImprimerCarteEpargne> self(this);
  // A choice stays the current format even when the dialog is then cancelled.
  impressionRecu::dialogueFormat(
      this,
      {.format = _format,
       .choix = impressionRecu::choixRouleauA4("Format Thermique (58mm)"),
       .entreeImprime = true},
      [self](const QString& v) {
        if (self) self->_format = v;
      },
      [self] {
        // Prints with the `_format` stored by the other callback. If a job is still running, this
        // request ends without printing.
        if (self) lancerTache(self->_imprimer(), QStringLiteral("Reçu épargne"));
      });
}

// Shares plain text and not the PDF. The same text goes out twice, as a UTF-8 file named after the
// receipt identifier and as the message itself, with the receipt heading as the title.
void ImprimerCarteEpargne::_partager() {
  const QString texte = textePartage(_donnees, _entete);
  const QString fichier =
      copieTravail::ecrireSous(texte.toUtf8(), QStringLiteral("recu_epargne_") +
                                                   enTexte::champ(_donnees, "iu") + QStringLiteral(".txt"));
  partage::partagerOuSignaler(this, fichier, imprimerCarteEpargne::enteteRecu(_donnees), texte);
}
