/*
 * Shows the savings cards already paid out: a searchable list sheet, a second sheet with one
 * card's operations, and the PDF booklet of such a card. Both sheets build their widgets in the
 * constructor and load through a task queued to the event loop; the list reloads on each search or
 * period change and rebuilds its tiles, while the operations sheet loads once. Neither sheet opens
 * the other or writes a PDF itself: they emit `ouvrirCarte` and `genererPdf` with the card's row.
 * The sheets delete themselves on closing, so their coroutines check a `QPointer` after each wait
 * before touching a member.
 */
#include "secteurs/epargne_cartes/feuille_cartes_archivees.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_pdf.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace {
using carnetEpargne::nombre;
using carnetEpargne::texte;
}  // namespace

namespace epargneCartesFeuilleCartesArchivees {
namespace {
// The grey band under the title bar that says the card was paid out.
class Bandeau : public BlocPdf {
 public:
  explicit Bandeau(QString texte) : _texte(std::move(texte)) {}
  // Gives one slice whatever the width, so the band stays in one piece and its text on one line.
  // The slice is 8 units taller than the drawn band, which leaves a gap before the next block: a
  // text height of 14 gives a band of 24 and a slice of 32.
  DecoupePdf decouper(double) const override {
    const QFont f = polices_pdf::police(10, true);
    const double h = QFontMetricsF(f, appareilMesurePdf()).height() + 10;
    TranchePdf t;
    t.hauteur = h + 8;
    // The font, height and text are captured by value, so the drawing does not depend on this
    // block still existing when it runs.
    t.dessiner = [f, h, texte = _texte](QPainter& p, double x, double y, double l) {
      // The pen and font set below must not leak into the blocks drawn next, hence the save and
      // restore pair.
      p.save();
      QPainterPath chemin;
      chemin.addRoundedRect(QRectF(x, y, l, h), 4, 4);
      p.fillPath(chemin, QColor(0xE0, 0xE0, 0xE0));
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(QRectF(x + 8, y, l - 16, h), Qt::AlignCenter, texte);
      p.restore();
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _texte;
};

// A label the click passes through to its tile.
QLabel* inerte(const QString& t, QWidget* parent, const char* nom = nullptr) {
  // With no `nom`, `fromLatin1` receives a null pointer and gives a null string, so the label
  // stays unnamed.
  QLabel* l = libelle::simple(t, parent, {}, QString::fromLatin1(nom));
  // Without this the label would take the mouse press itself and the tile under it would miss
  // clicks made on its text.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

QLabel* tag(const QString& t, QWidget* parent, const char* nom) {
  QLabel* l = inerte(t, parent, nom);
  // Translucent greys: the same tag reads on both themes.
  l->setStyleSheet(
      QStringLiteral("color: rgba(128, 128, 140, 235); background: rgba(128, 128, 150, 40); "
                     "border-radius: 10px; "
                     "padding: 2px 8px; font-size: 11px; font-weight: 600;"));
  // Keeps the tag at the width of its text instead of letting the row stretch its background.
  l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  return l;
}

QString mise(const Row& carte) {
  return montants::formatMontant(nombre(carte.value(QStringLiteral("mise"))), texte(carte, "devise"));
}

}  // namespace
}  // namespace epargneCartesFeuilleCartesArchivees

namespace archivesEpargne {

// Adds up the amounts by kind for the total chips. Any code other than "depot" and "retrait"
// counts as a fee, so a new kind of operation would land there unless it gets its own branch.
// Deposits of 500 and 1000, a fee of 500 and a withdrawal of 1000 give `depots` 1500, `frais` 500
// and `retraits` 1000.
Sommes sommes(const Rows& operations) {
  Sommes s;
  for (const Row& op : operations) {
    const QString code = texte(op, "operation");
    const double m = nombre(op.value(QStringLiteral("montant")));
    if (code == QLatin1String("depot"))
      s.depots += m;
    else if (code == QLatin1String("retrait"))
      s.retraits += m;
    else
      s.frais += m;
  }
  return s;
}

// The placeholder keeps a tile or a sheet title from being blank when the row has no member name.
QString membre(const Row& carte) {
  const QString m = texte(carte, "membre");
  return m.isEmpty() ? QStringLiteral("Membre inconnu") : m;
}

std::unique_ptr<DocumentPdf> documentCarnetArchive(const carnetEpargne::ContextePdf& c, const Row& carte,
                                                   const Rows& operations) {
  // The operations' amounts are all printed in the card's currency; no currency is read from the
  // operations.
  const QString devise = texte(carte, "devise");
  // One calculation feeds both the table lines and the totals at the foot, so the two come from
  // the same figures.
  const carnetEpargne::Carnet carnet = carnetEpargne::calculer(operations);
  QList<QStringList> lignes;
  for (const carnetEpargne::LigneCarnet& l : carnet.lignes)
    lignes.append({QString::number(l.numero), texte(l.operation, "date_operation"),
                   libellesCodes::libelleCode(texte(l.operation, "operation")),
                   texte(l.operation, "nom_user"), montants::formatMontant(l.montant, devise),
                   montants::formatMontant(l.solde, devise)});
  // Blocks are added in reading order: title bar, archive band, member and card details,
  // operations table, totals.
  auto doc = carnetEpargne::document();
  doc->ajouterBloc(carnetEpargne::barreTitre(c, QStringLiteral("Carte archivée")));
  const QString retrait = texte(carte, "date_retrait");
  doc->ajouterBloc(std::make_unique<epargneCartesFeuilleCartesArchivees::Bandeau>(
      QStringLiteral("CARTE ARCHIVÉE — retirée le ") +
      (carte.contains(QStringLiteral("date_retrait")) ? retrait : QStringLiteral("date inconnue"))));
  doc->ajouterBloc(carnetEpargne::deuxBlocs(
      rapportPdf::miniBloc(QStringLiteral("Membre"),
                           {{QStringLiteral("Nom"), texte(carte, "membre")},
                            {QStringLiteral("Téléphone"), texte(carte, "telephone")}}),
      rapportPdf::miniBloc(
          QStringLiteral("Carte"),
          {{QStringLiteral("Numéro"), texte(carte, "numero")},
           {QStringLiteral("Mise"), epargneCartesFeuilleCartesArchivees::mise(carte)},
           {QStringLiteral("Période"), texte(carte, "mois") + QLatin1Char(' ') + texte(carte, "annee")},
           {QStringLiteral("Ouverte le"), texte(carte, "date_operation")},
           {QStringLiteral("Retirée le"), retrait},
           {QStringLiteral("Édité par"), c.user}})));
  doc->ajouter<EspacePdf>(10);
  doc->ajouterBloc(rapportPdf::tableau({{QStringLiteral("N°"), false, 0.5},
                                        {QStringLiteral("Date"), false, 1.2},
                                        {QStringLiteral("Opération"), false, 1},
                                        {QStringLiteral("Agent"), false, 1.4},
                                        {QStringLiteral("Montant"), true, 1.4},
                                        {QStringLiteral("Solde"), true, 1.4}},
                                       lignes, 9, 9));
  doc->ajouterBloc(rapportPdf::totaux(carnetEpargne::totaux(carnet, devise)));
  return doc;
}

// The name carries no extension. A card numbered 42 gives "carte_archivee_42".
QString nomCarnetArchive(const Row& carte) {
  return QStringLiteral("carte_archivee_") + texte(carte, "numero");
}
}  // namespace archivesEpargne

// ---- the archived cards sheet --------------------------------------------------------------------------

FeuilleCartesArchivees::FeuilleCartesArchivees(QWidget* ecran) : QDialog(ecran) {
  // Closing destroys the sheet even while a load is waiting, which is why the lambdas and
  // coroutines that may outlive it go through a `QPointer`.
  setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(this, QStringLiteral("feuilleCartesArchivees"),
                                              QStringLiteral("Cartes archivées"));
  QWidget* contenu = col->parentWidget();
  // The frame's plain title gives way to the header with its icon and count.
  if (auto* titreCadre = qobject_cast<QLabel*>(col->itemAt(0)->widget())) titreCadre->hide();
  auto* entete = new QHBoxLayout;
  auto* icone = libelle::simple(QStringLiteral("🗃"), contenu, "accent");
  icone->setStyleSheet(QStringLiteral("font-size: 18px;"));
  entete->addWidget(icone);
  _titre =
      libelle::simple(QStringLiteral("Cartes archivées"), contenu, "titre", QStringLiteral("titreArchives"));
  entete->addWidget(_titre, 1);
  col->addLayout(entete);

  auto* ligneRecherche = new QHBoxLayout;
  _recherche = saisie::champ(contenu, QStringLiteral("rechercheArchives"),
                             QStringLiteral("🔍  Rechercher un membre ou un n° de carte"));
  _recherche->setClearButtonEnabled(true);
  // Enter and the arrow button start the same reload. Editing or clearing the text does nothing by
  // itself, so the list keeps showing the last search until one of them is used.
  connect(_recherche, &QLineEdit::returnPressed, this,
          [this] { lancerTache(reload(), QStringLiteral("Cartes archivées")); });
  ligneRecherche->addWidget(_recherche, 1);
  auto* chercher = bouton::outil(QStringLiteral("→"), QStringLiteral("Rechercher"), contenu,
                                 QStringLiteral("boutonRechercheArchives"));
  chercher->setAccessibleName(QStringLiteral("Rechercher"));
  connect(chercher, &QToolButton::clicked, this,
          [this] { lancerTache(reload(), QStringLiteral("Cartes archivées")); });
  ligneRecherche->addWidget(chercher);
  col->addLayout(ligneRecherche);

  auto* lignePeriode = new QHBoxLayout;
  _boutonPeriode = new QPushButton(contenu);
  _boutonPeriode->setObjectName(QStringLiteral("boutonPeriodeRetrait"));
  _boutonPeriode->setProperty("role", QStringLiteral("secondaire"));
  connect(_boutonPeriode, &QPushButton::clicked, this,
          [this] { lancerTache(pickPeriode(), QStringLiteral("Cartes archivées")); });
  lignePeriode->addWidget(_boutonPeriode, 1);
  _effacer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Effacer la période"), contenu,
                           QStringLiteral("effacerPeriode"));
  _effacer->setAccessibleName(QStringLiteral("Effacer la période"));
  _effacer->setStyleSheet(QStringLiteral("color: #F44336; font-weight: 700;"));
  connect(_effacer, &QToolButton::clicked, this, &FeuilleCartesArchivees::effacerPeriode);
  lignePeriode->addWidget(_effacer);
  col->addLayout(lignePeriode);

  auto* filet = surface::cadre(contenu, "separateur");
  filet->setFrameShape(QFrame::HLine);
  filet->setFixedHeight(1);
  col->addWidget(filet);

  _progression = barreAttente::creer(contenu, QStringLiteral("progressionArchives"), 3);
  col->addWidget(_progression);
  _vide = libelle::simple(QStringLiteral("Aucune carte archivée."), contenu, {},
                          QStringLiteral("aucuneCarteArchivee"));
  _vide->setAlignment(Qt::AlignHCenter);
  _vide->setContentsMargins(0, 60, 0, 0);
  _vide->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  // Hidden until a load has succeeded, so that "no archived card" is not claimed while the answer
  // is still unknown.
  _vide->hide();
  col->addWidget(_vide);
  // The tiles have a layout of their own, which lets `_afficher` empty it without disturbing the
  // header above or the stretch below.
  _liste = disposition::colonne(nullptr, {0, 8, 0, 16}, 10);
  col->addLayout(_liste);
  col->addStretch(1);
  // Sets the period text and hides the clear button before the first load starts, since no period
  // is chosen yet.
  _majEntete();
  // Queued, so the first load starts once control is back in the event loop. The code that creates
  // the sheet can connect to `erreur` and `chargementTermine` first and miss neither. With `this`
  // as context, the call is dropped if the sheet is destroyed before then.
  QMetaObject::invokeMethod(
      this, [this] { lancerTache(reload(), QStringLiteral("Cartes archivées")); }, Qt::QueuedConnection);
}

// Redraws everything that depends on `_loading`, `_rows` and the period, so it must be called
// after a change to any of them. The count is left out during a load because `_rows` still holds
// the previous result. After a load of 12 cards the title reads "Cartes archivées (12)".
void FeuilleCartesArchivees::_majEntete() {
  _titre->setText(_loading ? QStringLiteral("Cartes archivées")
                           : QStringLiteral("Cartes archivées (") + QString::number(_rows.size()) +
                                 QLatin1Char(')'));
  // A period counts only when both ends are valid; `reload` applies the same test, so the button's
  // text matches the dates sent.
  const bool periode = _du.isValid() && _au.isValid();
  const QString t = periode ? _du.toString(formatsDate::kJourStocke) + QStringLiteral(" → ") +
                                  _au.toString(formatsDate::kJourStocke)
                            : QStringLiteral("Période du retrait : toutes");
  _boutonPeriode->setText(QStringLiteral("🗓  ") + t);
  _effacer->setVisible(periode);
  _progression->setVisible(_loading);
}

// Loads the cards for the current period and search, and lets only the latest request change the
// sheet. If search 1 is still waiting when search 2 starts, `_demande` is 2; the answer to 1 then
// finds 1 != 2 and is dropped, whether it succeeded or failed. The dropped request leaves
// `_loading` alone, so the progress bar stays until request 2 ends.
QCoro::Task<> FeuilleCartesArchivees::reload() {
  // Taken before the wait, because `this` may be gone when the coroutine resumes.
  QPointer<FeuilleCartesArchivees> self(this);
  const int demande = ++_demande;
  _loading = true;
  _majEntete();
  const bool periode = _du.isValid() && _au.isValid();
  // Named first: temporaries of a conditional inside a co_await argument are not safe here.
  const QString du = periode ? _du.toString(formatsDate::kJourStocke) : QString();
  const QString au = periode ? _au.toString(formatsDate::kJourStocke) : QString();
  const QString recherche = _recherche->text().trimmed();
  try {
    Rows lignes = co_await EpargneCarteService::instance().getCartesArchivees(du, au, recherche);
    // `self` has to be tested first: `_demande` is a member and cannot be read once the sheet is
    // destroyed.
    if (!self || demande != _demande) co_return;
    _rows = std::move(lignes);
    _loading = false;
    _afficher();
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    // A failed load leaves `_rows` and the tiles as they were, so the user keeps the previous list
    // and the title shows its count again.
    _loading = false;
    Q_EMIT erreur(QStringLiteral("Erreur : ") + texteErreur(e));
  }
  _majEntete();
  // Emitted after success and failure alike, once the header is up to date; a request that was
  // overtaken does not emit it.
  Q_EMIT chargementTermine();
}

// Lets the user choose the withdrawal period, from 1 January 2020 to the end of next year: in 2025
// the last day offered is 31 December 2026. The dialog starts on the current period, or on a pair
// of null dates when there is none. Leaving it without a choice keeps both the period and the
// list.
QCoro::Task<> FeuilleCartesArchivees::pickPeriode() {
  QPointer<FeuilleCartesArchivees> self(this);
  const int annee = horloge::maintenant().date().year();
  const std::pair<QDate, QDate> initiale =
      _du.isValid() && _au.isValid() ? std::pair{_du, _au} : std::pair<QDate, QDate>{};
  const auto choix =
      co_await dialogueDate::choisirPeriode(this, QStringLiteral("Période du retrait"), QDate(2020, 1, 1),
                                            QDate(annee + 1, 12, 31), QStringLiteral("OK"), initiale);
  // The sheet may have been closed during the dialog, so `self` comes before the call to
  // `setPeriode`.
  if (!self || !choix) co_return;
  setPeriode(choix->first, choix->second);
}

// Both ends are stored before the reload starts, because `reload` reads them at once to build its
// request.
void FeuilleCartesArchivees::setPeriode(const QDate& du, const QDate& au) {
  _du = du;
  _au = au;
  lancerTache(reload(), QStringLiteral("Cartes archivées"));
}

void FeuilleCartesArchivees::effacerPeriode() {
  // Null dates are invalid, which is how `_majEntete` and `reload` recognise "no period"; the
  // request then carries empty strings for both ends.
  _du = _au = QDate();
  lancerTache(reload(), QStringLiteral("Cartes archivées"));
}

// Rebuilds the list from `_rows` from scratch, so a tile never outlives the result it came from.
void FeuilleCartesArchivees::_afficher() {
  // `takeAt` hands over the layout item but does not delete its widget. Both must be deleted,
  // otherwise the old tiles would remain on screen under the new ones.
  while (QLayoutItem* item = _liste->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  _vide->setVisible(_rows.isEmpty());
  for (const Row& r : _rows) _liste->addWidget(_carteArchiveeTile(r));
}

// Builds one tile: icon, member with tag, two lines of details, and a PDF button. A click, Enter
// or Space on the tile emits `ouvrirCarte`, while the button emits `genererPdf`.
QWidget* FeuilleCartesArchivees::_carteArchiveeTile(const Row& carte) {
  QPointer<FeuilleCartesArchivees> self(this);
  // The row is copied into the callback, so the tile still opens its own card after `_rows` has
  // been replaced.
  auto* t = new CarteTouchable(
      [self, carte] {
        if (self) Q_EMIT self->ouvrirCarte(carte);
      },
      _vide->parentWidget(), CarteTouchable::Touches::EntreeEtEspace);
  t->setObjectName(QStringLiteral("tuileArchivee"));
  t->setProperty("iu", carte.value(QStringLiteral("iu")));
  auto* l = disposition::ligne(t, {12, 10, 8, 10}, 12);
  auto* icone = epargneCartesFeuilleCartesArchivees::inerte(QStringLiteral("🗃"), t);
  icone->setAlignment(Qt::AlignCenter);
  icone->setFixedSize(42, 42);
  icone->setStyleSheet(QStringLiteral(
      "background: rgba(128, 128, 150, 40); border-radius: 12px; color: #757575; font-size: 20px;"));
  l->addWidget(icone, 0, Qt::AlignTop);
  auto* textes = disposition::colonne(2);
  auto* haut = disposition::ligne(8);
  const QString nom = archivesEpargne::membre(carte);
  auto* titre = epargneCartesFeuilleCartesArchivees::inerte(nom, t, "membreArchive");
  titre->setStyleSheet(QStringLiteral("font-weight: 700;"));
  haut->addWidget(titre);
  haut->addWidget(epargneCartesFeuilleCartesArchivees::tag(QStringLiteral("Archivée"), t, "tagArchivee"));
  haut->addStretch(1);
  textes->addLayout(haut);
  // The first line gives the number and stake, the second the month and year, with the withdrawal
  // date added only when there is one. A card 42 of "mars" "2024" without a date ends with "mars
  // 2024".
  QString sous = QStringLiteral("Carte n° ") + texte(carte, "numero") + QStringLiteral(" · Mise ") +
                 epargneCartesFeuilleCartesArchivees::mise(carte) + QLatin1Char('\n') + texte(carte, "mois") +
                 QLatin1Char(' ') + texte(carte, "annee");
  if (!texte(carte, "date_retrait").isEmpty())
    sous += QStringLiteral(" · Retirée le ") + texte(carte, "date_retrait");
  auto* sousTitre = epargneCartesFeuilleCartesArchivees::inerte(sous, t, "sousTitreArchive");
  sousTitre->setProperty("role", QStringLiteral("discret"));
  textes->addWidget(sousTitre);
  l->addLayout(textes, 1);
  // Unlike the labels, this button does receive the mouse, so pressing it does not go through to
  // the tile.
  auto* pdf =
      bouton::outil(QStringLiteral("PDF"), QStringLiteral("Générer le PDF"), t, QStringLiteral("pdfArchive"));
  // Each tile has the same visible "PDF" text; the card number in the accessible name is what
  // tells the buttons apart for a screen reader.
  pdf->setAccessibleName(QStringLiteral("Générer le PDF de la carte ") + texte(carte, "numero"));
  pdf->setAutoRaise(true);
  pdf->setStyleSheet(
      QStringLiteral("color: #FFFFFF; background: #002060; border-radius: 8px; padding: 6px 8px; "
                     "font-weight: 700;"));
  connect(pdf, &QToolButton::clicked, this, [this, carte] { Q_EMIT genererPdf(carte); });
  l->addWidget(pdf, 0, Qt::AlignVCenter);
  return t;
}

// ---- one archived card's transactions -------------------------------------------------------------------

FeuilleTransactionsArchivee::FeuilleTransactionsArchivee(QWidget* parent, Row carte)
    : QDialog(parent), _carte(std::move(carte)) {
  // As in the list, closing destroys the sheet, possibly during `charger`.
  setAttribute(Qt::WA_DeleteOnClose);
  _col = feuilleSaisie::charpente(this, QStringLiteral("feuilleTransactionsArchivee"),
                                  archivesEpargne::membre(_carte));
  QWidget* contenu = _col->parentWidget();
  // Here the frame's title is kept and reused for the member's name, but moved into a row with the
  // archive tag. If the first item is not a label, the sheet goes without the tag and the rest is
  // built as usual.
  if (auto* titreCadre = qobject_cast<QLabel*>(_col->itemAt(0)->widget())) {
    titreCadre->setObjectName(QStringLiteral("membreTransactions"));
    // The name is data: as plain text, any markup characters in it are shown as typed instead of
    // being interpreted.
    titreCadre->setTextFormat(Qt::PlainText);
    // A widget belongs to one layout at a time, so the title leaves the column before the new row
    // takes it. The row then goes in at index 0, where the title was.
    _col->removeWidget(titreCadre);
    auto* haut = disposition::ligne(8);
    haut->addWidget(titreCadre);
    QLabel* tag = epargneCartesFeuilleCartesArchivees::tag(QStringLiteral("🗃 Carte archivée"), contenu,
                                                           "tagCarteArchivee");
    tag->setStyleSheet(tag->styleSheet() + QStringLiteral(" QLabel { padding: 4px 10px; font-size: 12px; }"));
    haut->addWidget(tag);
    haut->addStretch(1);
    _col->insertLayout(0, haut);
  }
  QString infos = QStringLiteral("Carte n° ") + texte(_carte, "numero") + QStringLiteral(" · Mise ") +
                  epargneCartesFeuilleCartesArchivees::mise(_carte) + QStringLiteral(" · ") +
                  texte(_carte, "mois") + QLatin1Char(' ') + texte(_carte, "annee");
  if (!texte(_carte, "date_retrait").isEmpty())
    infos += QStringLiteral("\nRetirée le ") + texte(_carte, "date_retrait");
  auto* lInfos = epargneCartesFeuilleCartesArchivees::inerte(infos, contenu, "infosCarteArchivee");
  lInfos->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
  _col->addWidget(lInfos);
  auto* pdf = bouton::simple(QStringLiteral("📄  Générer le PDF de cette carte"), contenu, "primaire",
                             QStringLiteral("pdfCetteCarte"));
  // Prints from the row given at opening, so the button works without waiting for the operations
  // to load.
  connect(pdf, &QPushButton::clicked, this, [this] { Q_EMIT genererPdf(_carte); });
  _col->addWidget(pdf);
  _progression = barreAttente::creer(contenu, QStringLiteral("progressionTransactions"), 3);
  _col->addWidget(_progression);
  // Queued for the same reason as in the list: `chargementTermine` can be connected before the
  // load begins.
  QMetaObject::invokeMethod(
      this, [this] { lancerTache(charger(), QStringLiteral("Transactions archivées")); },
      Qt::QueuedConnection);
}

// Reads the card's operations once and hands them to `_afficher`. The card's identity is read from
// `_carte` before the wait, while the sheet surely exists.
QCoro::Task<> FeuilleTransactionsArchivee::charger() {
  QPointer<FeuilleTransactionsArchivee> self(this);
  Rows operations;
  try {
    operations = co_await EpargneCarteService::instance().getOperationsCarte(texte(_carte, "iu"));
  } catch (const std::exception&) {
    // A failed read shows as a card without operations.
  }
  // Placed after the `try`, so it covers both a normal answer and a failure that arrives once the
  // sheet is closed.
  if (!self) co_return;
  _loading = false;
  _progression->hide();
  _afficher(operations);
  Q_EMIT chargementTermine();
}

// Builds a chip whose text has the given colour on a faint tint of the same colour: the alpha of
// 20 out of 255 is about 8 %. For 0x2E7D32 the background becomes rgba(46, 125, 50, 20).
QWidget* FeuilleTransactionsArchivee::_miniTotal(const QString& label, const QString& devise,
                                                 const QColor& couleur, double valeur) {
  auto* l = epargneCartesFeuilleCartesArchivees::inerte(
      label + QStringLiteral(" : ") + montants::formatMontant(valeur, devise), _col->parentWidget());
  l->setObjectName(QStringLiteral("miniTotal"));
  l->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 20); border-radius: 10px; "
                                  "padding: 6px 10px; font-size: 12px; font-weight: 700;")
                       .arg(couleur.name())
                       .arg(couleur.red())
                       .arg(couleur.green())
                       .arg(couleur.blue()));
  return l;
}

// Adds the totals, then one line per operation in the order received. It only appends to the
// column and clears nothing, so a second call would show everything twice.
void FeuilleTransactionsArchivee::_afficher(const Rows& operations) {
  QWidget* contenu = _col->parentWidget();
  const QString devise = texte(_carte, "devise");
  const archivesEpargne::Sommes s = archivesEpargne::sommes(operations);
  auto* puces = disposition::ligne(8);
  puces->addWidget(_miniTotal(QStringLiteral("Dépôts"), devise, QColor(0x2E7D32), s.depots));
  puces->addWidget(_miniTotal(QStringLiteral("Retraits"), devise, QColor(0xF44336), s.retraits));
  // The fee chip appears only for an amount above zero, tested through `centimes` and not on the
  // raw floating-point sum. The deposit and withdrawal chips are shown even at zero.
  if (montants::centimes(s.frais) > 0)
    puces->addWidget(_miniTotal(QStringLiteral("Frais"), devise, QColor(0xFF9800), s.frais));
  puces->addStretch(1);
  _col->addLayout(puces);
  // The total chips stay above this message, so a card without operations shows zero totals as
  // well.
  if (operations.isEmpty()) {
    auto* vide = epargneCartesFeuilleCartesArchivees::inerte(QStringLiteral("Aucune opération."), contenu,
                                                             "aucuneOperationArchivee");
    vide->setAlignment(Qt::AlignHCenter);
    vide->setContentsMargins(0, 30, 0, 0);
    vide->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    _col->addWidget(vide);
  }
  for (const Row& op : operations) {
    auto* ligne = new QWidget(contenu);
    ligne->setObjectName(QStringLiteral("operationArchivee"));
    auto* h = disposition::ligne(ligne, {0, 4, 0, 4}, 10);
    const QString code = texte(op, "operation");
    // Only deposits get the green down arrow; withdrawals and fees share the red up arrow, since
    // both take money off the card.
    const bool depot = code == QLatin1String("depot");
    auto* fleche =
        epargneCartesFeuilleCartesArchivees::inerte(depot ? QStringLiteral("↓") : QStringLiteral("↑"), ligne);
    fleche->setAlignment(Qt::AlignCenter);
    fleche->setFixedSize(34, 34);
    fleche->setStyleSheet(
        QStringLiteral("background: rgba(128, 128, 150, 40); border-radius: 17px; font-size: 18px; "
                       "font-weight: 700; color: %1;")
            .arg(depot ? QStringLiteral("#2E7D32") : QStringLiteral("#F44336")));
    h->addWidget(fleche);
    auto* v = disposition::colonne(1);
    auto* titre = epargneCartesFeuilleCartesArchivees::inerte(
        montants::formatMontant(nombre(op.value(QStringLiteral("montant"))), devise) + QStringLiteral(" · ") +
            code,
        ligne, "titreOperationArchivee");
    titre->setStyleSheet(QStringLiteral("font-weight: 600;"));
    QString sous = texte(op, "date_operation");
    if (!texte(op, "nom_user").isEmpty()) sous += QStringLiteral(" · ") + texte(op, "nom_user");
    // The conversion drops any fraction, so 3.0 gives "3 case(s)", and a count of zero adds
    // nothing to the line.
    const int cases = int(nombre(op.value(QStringLiteral("nombre_case"))));
    if (cases > 0) sous += QStringLiteral(" · ") + QString::number(cases) + QStringLiteral(" case(s)");
    auto* sousTitre = epargneCartesFeuilleCartesArchivees::inerte(sous, ligne, "sousTitreOperationArchivee");
    sousTitre->setProperty("role", QStringLiteral("discret"));
    v->addWidget(titre);
    v->addWidget(sousTitre);
    h->addLayout(v, 1);
    _col->addWidget(ligne);
  }
  // Takes the spare height below the last line, so a short list stays at the top of the sheet.
  _col->addStretch(1);
}
