/*
 * Shows level tests in one widget with two faces, chosen by detail(): without a member it lists
 * the members in coaching, and a click pushes the same screen for that member; with one it shows
 * the curve and history of the averages and a button to add a test. The loading methods change the
 * shared state (`_loading`, `_abonnes`, `_coachs`, `_tests`) and call dessiner(), which rebuilds
 * the content from it. A new test goes from the sheet of _addTest to _saveTest, which writes it
 * and reads the list again. The widget may be destroyed during any co_await, so each coroutine
 * holds a QPointer to it and checks that before touching a member again.
 */
#include "secteurs/salle_sport/tests_niveau_salle_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/clic_relache.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/graphiques/graphique_series.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace testsNiveauSalleScreen {
namespace {
const QString kTache = QStringLiteral("Tests de niveau");

}  // namespace
}  // namespace testsNiveauSalleScreen

// `abonne` is moved into `_abonne`, so the body must use the member and detail(), never the
// emptied parameter.
TestsNiveauSalleScreen::TestsNiveauSalleScreen(Row abonne, QWidget* parent)
    : QWidget(parent), _c(ContexteSalle::lire()), _abonne(std::move(abonne)) {
  setObjectName(QStringLiteral("TestsNiveauSalleScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, detail()
                                         ? QStringLiteral("Évolution — ") + enTexte::champ(_abonne, "nom")
                                         : QStringLiteral("Tests & évolution")));
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch(1);
  la->addWidget(new Anneau(32, attente), 0, Qt::AlignCenter);
  la->addStretch(1);
  // Must be added first: dessiner() picks the pages by index, 0 for this waiting ring and 1 for
  // the scrolling content.
  _pile->addWidget(attente);
  auto* defile = defilement::zone(_pile);
  auto* porteur = new QWidget(defile);
  // The bottom margin of 90 lets the last card scroll clear of the floating button, whose top edge
  // sits 66 above the bottom of the screen.
  _contenu = disposition::colonne(porteur, {16, 12, 16, 90}, 10);
  defile->setWidget(porteur);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  if (detail()) {
    // Belongs to no layout: resizeEvent places it over the content. It is created for a member
    // only, so `_nouveau` has to be tested before use.
    _nouveau = bouton::simple(QStringLiteral("📈  Nouveau test"), this, "primaire",
                              QStringLiteral("nouveauTest"), 46);
    connect(_nouveau, &QPushButton::clicked, this, [this] { _addTest(); });
    clavier::premierFocus(this, _nouveau);
  }
  clavier::retour(this);
  dessiner();
  lancerTache(_init(), testsNiveauSalleScreen::kTache);
  // Hands over _init itself, so a refresh follows the same path as the opening and reads the
  // coaches again as well as the tests.
  suiviReception::suivre(
      this,
      {QStringLiteral("abonnes_salle"), QStringLiteral("tests_niveau_salle"), QStringLiteral("coachs_salle")},
      [this] { return _init(); });
}

// Without an `abonne` argument the row is an empty map. The widget is created without a parent, so
// the caller has to take it over.
QWidget* TestsNiveauSalleScreen::depuisArguments(const QVariantMap& args) {
  return new TestsNiveauSalleScreen(args.value(QStringLiteral("abonne")).toMap());
}

// Compares the last row with the first, so `tests` must run from oldest to newest. Averages of 12
// then 14.5 give a gain of 2.5 with the up arrow; 14 then 12.5 give -1.5 with the down arrow,
// whose minus sign comes from the formatter. No change counts as a rise, and fewer than two tests
// give an empty text.
QString TestsNiveauSalleScreen::progression(const Rows& tests) {
  if (tests.size() < 2) return {};
  const double d =
      lecteurNombre::champ(tests.last(), "moyenne") - lecteurNombre::champ(tests.first(), "moyenne");
  return (d >= 0 ? QStringLiteral("▲ +") : QStringLiteral("▼ ")) + montants::formatFr(d, 1) +
         QStringLiteral(" depuis le 1er test");
}

// Cuts the year for the chart's axis: "2024-03-05" becomes "03-05". Anything shorter than a full
// date is left whole, so an empty date stays empty.
QString TestsNiveauSalleScreen::etiquetteDate(const QString& date) {
  return date.size() >= 10 ? date.mid(5) : date;
}

// For a member the coaches are read before the tests, so by the time _loadTests emits `charge` the
// sheet's choice of coaches has already been attempted.
QCoro::Task<> TestsNiveauSalleScreen::_init() {
  QPointer<TestsNiveauSalleScreen> self(this);
  if (!detail()) {
    co_await _loadCoachs();
    co_return;
  }
  co_await _loadCoachsList();
  if (self) co_await _loadTests();
}

// Despite its name this fills `_abonnes` with the members whose `coaching` is "oui"; the coaches
// themselves come from _loadCoachsList. A failed read keeps the earlier members on screen and does
// not emit `charge`.
QCoro::Task<> TestsNiveauSalleScreen::_loadCoachs() {
  QPointer<TestsNiveauSalleScreen> self(this);
  _loading = true;
  dessiner();
  Rows lignes;
  try {
    lignes = co_await SalleDonnees(_c).abonnes(true);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _loading = false;
    dessiner();
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  _abonnes.clear();
  for (const Row& a : lignes)
    if (enTexte::champ(a, "coaching") == QLatin1String("oui")) _abonnes << a;
  _loading = false;
  dessiner();
  Q_EMIT charge();
}

QCoro::Task<> TestsNiveauSalleScreen::_loadCoachsList() {
  QPointer<TestsNiveauSalleScreen> self(this);
  try {
    Rows lignes = co_await SalleDonnees(_c).coachsPourTests();
    // Replaced only on success: after a failure, the coaches of an earlier read stay available.
    if (self) _coachs = std::move(lignes);
  } catch (const std::exception&) {
    // The sheet then offers a typed coach.
  }
}

QCoro::Task<> TestsNiveauSalleScreen::_loadTests() {
  QPointer<TestsNiveauSalleScreen> self(this);
  _loading = true;
  dessiner();
  Rows lignes;
  QString erreur;
  try {
    lignes = co_await SalleDonnees(_c).tests(enTexte::champ(_abonne, "iu"));
  } catch (const std::exception& e) {
    // The text is kept for later so that success and failure share one way out: a single check of
    // `self`, one redraw, and `charge` emitted in both cases. The earlier tests stay on screen
    // when the read fails.
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  _loading = false;
  if (erreur.isEmpty())
    _tests = std::move(lignes);
  else
    Avis::erreur(QStringLiteral("Erreur : ") + erreur, Avis::kDureeLongueMs, window());
  dessiner();
  Q_EMIT charge();
}

// Rebuilds the whole content each time, even while the waiting page is in front. Keep no pointer
// to a widget placed in `_contenu` from one call to the next; what must last, such as `_nouveau`,
// lives outside it.
void TestsNiveauSalleScreen::dessiner() {
  _pile->setCurrentIndex(_loading ? 0 : 1);
  cadreRegistre::vider(_contenu);
  QWidget* p = _contenu->parentWidget();
  if (!detail()) {
    if (_abonnes.isEmpty()) {
      auto* vide = libelle::enveloppe(QStringLiteral("Aucun abonné en coaching."), p, "discret");
      vide->setObjectName(QStringLiteral("aucunCoache"));
      vide->setAlignment(Qt::AlignCenter);
      _contenu->addWidget(vide);
    }
    QPointer<TestsNiveauSalleScreen> self(this);
    for (const Row& a : _abonnes) {
      QFrame* c = carte::cadre(p, QStringLiteral("carteAbonne"));
      c->setCursor(Qt::PointingHandCursor);
      auto* l = disposition::ligne(c, {14, 10, 14, 10});
      auto* icone = libelle::enveloppe(QStringLiteral("🏋"), c);
      // A side of 38 with a radius of 19 draws a circle; the two values change together, as do 44
      // and 22 for the score badge below.
      icone->setFixedSize(38, 38);
      icone->setAlignment(Qt::AlignCenter);
      icone->setStyleSheet(QStringLiteral("background: %1; border-radius: 19px; font-size: 18px;")
                               .arg(theme::couleurs().survol.name()));
      l->addWidget(icone);
      auto* t = new QVBoxLayout;
      auto* nom = libelle::enveloppe(enTexte::champ(a, "nom"), c);
      police::gras(nom);
      t->addWidget(nom);
      // A row always holds the column: no value is a null one, an empty text stays empty.
      t->addWidget(libelle::enveloppe(a.value(QStringLiteral("telephone")).isNull()
                                          ? QStringLiteral("Sans téléphone")
                                          : enTexte::champ(a, "telephone"),
                                      c, "discret"));
      l->addLayout(t, 1);
      l->addWidget(libelle::enveloppe(QStringLiteral("›"), c));
      // The row is captured by value because a later load may replace `_abonnes` while the card
      // still waits for its click.
      clicRelache::installer(c, [self, a] {
        if (self)
          if (auto* nav = Navigateur::de(self))
            nav->push(QStringLiteral("TestsNiveauSalleScreen"), {{QStringLiteral("abonne"), a}});
      });
      _contenu->addWidget(c);
    }
    _contenu->addStretch(1);
    return;
  }
  // The evolution card.
  QFrame* evolution = carte::cadre(p, QStringLiteral("evolution"));
  auto* le = disposition::colonne(evolution, {14, 12, 14, 12});
  auto* tete = new QHBoxLayout;
  auto* titre = libelle::enveloppe(QStringLiteral("Évolution de la moyenne"), evolution);
  QFont ft = titre->font();
  ft.setBold(true);
  titre->setFont(ft);
  tete->addWidget(titre, 1);
  const QString prog = progression(_tests);
  auto* progres = libelle::enveloppe(prog, evolution);
  progres->setObjectName(QStringLiteral("progression"));
  progres->setWordWrap(false);
  if (!prog.isEmpty()) {
    // Uses the same >= as progression(), so the colour agrees with the arrow. A non-empty text
    // means at least two tests, hence first() and last() exist here.
    const bool hausse =
        lecteurNombre::champ(_tests.last(), "moyenne") >= lecteurNombre::champ(_tests.first(), "moyenne");
    progres->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;")
            .arg(hausse ? theme::couleurs().succes.name() : theme::couleurs().erreur.name()));
  }
  tete->addWidget(progres);
  le->addLayout(tete);
  if (_tests.isEmpty()) {
    auto* vide = libelle::enveloppe(QStringLiteral("Aucun test enregistré."), evolution, "discret");
    vide->setAlignment(Qt::AlignCenter);
    le->addWidget(vide);
  } else {
    auto* graphique = new GraphiqueSeries(evolution);
    graphique->setObjectName(QStringLiteral("courbeTests"));
    graphique->setFixedHeight(220);
    graphiques::DonneesSeries d;
    d.type = graphiques::TypeTrace::Aire;
    graphiques::Serie s;
    s.code = QStringLiteral("Moyenne");
    s.couleur = theme::couleurs().lien;
    // Each test adds one value and one label, which keeps the two lists the same length and in the
    // order of `_tests`.
    for (const Row& t : _tests) {
      s.valeurs << lecteurNombre::champ(t, "moyenne");
      d.etiquettesX << etiquetteDate(enTexte::champ(t, "date_test"));
    }
    d.series << s;
    graphique->setFormat([](double v) { return montants::formatFr(v, 1); });
    graphique->setDonnees(d);
    le->addWidget(graphique);
  }
  _contenu->addWidget(evolution);
  // The history card, newest first.
  QFrame* historique = carte::cadre(p, QStringLiteral("historique"));
  auto* lh = disposition::colonne(historique, {14, 12, 14, 12});
  auto* th = libelle::enveloppe(QStringLiteral("Historique des tests"), historique);
  th->setFont(ft);
  lh->addWidget(th);
  if (_tests.isEmpty())
    lh->addWidget(libelle::enveloppe(QStringLiteral("Aucun test."), historique, "discret"));
  // Walks `_tests` backwards because the curve and progression() need it oldest first. Three tests
  // are drawn as 2, 1, 0; with none, `i` starts at -1 and the loop is skipped.
  for (int i = int(_tests.size()) - 1; i >= 0; --i) {
    const Row& t = _tests.at(i);
    auto* ligne = new QHBoxLayout;
    auto* badge = libelle::enveloppe(montants::formatFr(lecteurNombre::champ(t, "moyenne"), 1), historique);
    badge->setObjectName(QStringLiteral("noteTest"));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 22px; font-weight: bold;")
                             .arg(theme::couleurs().accent.name(), theme::couleurs().surAccent.name()));
    ligne->addWidget(badge);
    auto* textes = new QVBoxLayout;
    textes->addWidget(libelle::enveloppe(enTexte::champ(t, "date_test"), historique));
    // Empty parts are left out before joining, so the separator appears only between a coach and
    // an observation.
    QStringList parts;
    if (!enTexte::champ(t, "coach").isEmpty())
      parts << QStringLiteral("Coach: ") + enTexte::champ(t, "coach");
    if (!enTexte::champ(t, "observation").isEmpty()) parts << enTexte::champ(t, "observation");
    auto* sous = libelle::enveloppe(parts.join(QStringLiteral(" · ")), historique, "discret");
    sous->setObjectName(QStringLiteral("detailTest"));
    textes->addWidget(sous);
    ligne->addLayout(textes, 1);
    lh->addLayout(ligne);
  }
  _contenu->addWidget(historique);
  _contenu->addStretch(1);
}

// Centres the button with at least 20 on each side and a width of at most 420: a screen 400 wide
// gives 360 at x = 20, one 1000 wide gives 420 at x = 290. Its height of 46 placed 66 from the
// bottom leaves 20 below. raise() keeps it above the scrolling page.
void TestsNiveauSalleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!_nouveau) return;
  const int w = std::min(width() - 40, 420);
  _nouveau->setGeometry((width() - w) / 2, height() - 66, w, 46);
  _nouveau->raise();
}

// The sheet takes its form from `_coachs` as it stands on opening: a list to choose from, or a
// typed name when there are none. Its fields are read only when the save button is clicked.
FeuilleSalle* TestsNiveauSalleScreen::_addTest() {
  auto* f =
      new FeuilleSalle(this, QStringLiteral("nouveauTestSheet"), QStringLiteral("Nouveau test de niveau"));
  QVBoxLayout* corps = f->corps();
  QWidget* p = corps->parentWidget();
  corps->addWidget(libelle::enveloppe(QStringLiteral("Moyenne obtenue (/20 ou /100) *"), p));
  auto* moyenne = new QLineEdit(p);
  moyenne->setObjectName(QStringLiteral("moyenne"));
  moyenne->setAccessibleName(QStringLiteral("Moyenne obtenue (/20 ou /100) *"));
  moyenne->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  corps->addWidget(moyenne);
  auto* ligneDate = new QHBoxLayout;
  ligneDate->addWidget(libelle::enveloppe(QStringLiteral("Date du test"), p), 1);
  // Shared by the date button, the picker's coroutine and the save handler, so the day picked in
  // one is the day saved by the other.
  auto date = std::make_shared<QDate>(horloge::maintenant().date());
  auto* boutonDate = bouton::simple(date->toString(formatsDate::kJour), p, {}, QStringLiteral("dateTest"));
  boutonDate->setAccessibleName(QStringLiteral("Date du test"));
  QPointer<FeuilleSalle> feuille(f);
  connect(boutonDate, &QPushButton::clicked, f, [feuille, boutonDate, date] {
    // This lambda captures nothing on purpose: it is a temporary that is gone once the coroutine
    // suspends, and captures would go with it. Parameters are copied into the coroutine's frame
    // and last until it ends.
    lancerTache(
        [](QPointer<FeuilleSalle> fe, QPushButton* b, std::shared_ptr<QDate> d) -> QCoro::Task<> {
          const std::optional<QDate> c = co_await dialogueDate::choisir(
              fe, QStringLiteral("Date du test"), *d, QDate(2020, 1, 1), QDate(2100, 1, 1));
          // A cancelled picker keeps the previous day. A closed sheet must stop here too, because
          // `b` belongs to it and is no longer valid.
          if (!fe || !c) co_return;
          *d = *c;
          b->setText(d->toString(formatsDate::kJour));
        }(feuille, boutonDate, date),
        testsNiveauSalleScreen::kTache);
  });
  ligneDate->addWidget(boutonDate);
  corps->addLayout(ligneDate);
  // Exactly one of these two gets a widget; the save handler tests `choix` to know which one to
  // read.
  QComboBox* choix = nullptr;
  QLineEdit* tape = nullptr;
  if (!_coachs.isEmpty()) {
    corps->addWidget(libelle::enveloppe(QStringLiteral("Coach *"), p));
    choix = new QComboBox(p);
    choix->setObjectName(QStringLiteral("coach"));
    choix->setAccessibleName(QStringLiteral("Coach *"));
    choix->setPlaceholderText(QStringLiteral("🏅  Choisir le coach"));
    for (const Row& c : _coachs) choix->addItem(enTexte::champ(c, "nom"), enTexte::champ(c, "iu"));
    // Starts with no choice, so the placeholder shows and the save handler can ask for a coach
    // instead of silently taking the first in the list.
    choix->setCurrentIndex(-1);
    corps->addWidget(choix);
  } else {
    corps->addWidget(libelle::enveloppe(QStringLiteral("Coach (aucun coach enregistré)"), p));
    // Prefilled with the context's `nom`. Unlike the list, this field is not required: an empty
    // text is accepted.
    tape = new QLineEdit(_c.nom, p);
    tape->setObjectName(QStringLiteral("coachTape"));
    tape->setAccessibleName(QStringLiteral("Coach (aucun coach enregistré)"));
    corps->addWidget(tape);
    corps->addWidget(
        libelle::enveloppe(QStringLiteral("Ajoutez des coachs depuis le menu « Coachs »"), p, "discret"));
  }
  corps->addWidget(libelle::enveloppe(QStringLiteral("Observation"), p));
  auto* observation = new QPlainTextEdit(p);
  observation->setObjectName(QStringLiteral("observation"));
  observation->setAccessibleName(QStringLiteral("Observation"));
  observation->setTabChangesFocus(true);
  observation->setFixedHeight(observation->fontMetrics().lineSpacing() * 2 + 18);
  corps->addWidget(observation);
  auto* ok = bouton::simple(QStringLiteral("Enregistrer le test"), p, "primaire",
                            QStringLiteral("enregistrerTest"), 44);
  corps->addWidget(ok);
  QPointer<TestsNiveauSalleScreen> self(this);
  // With `f` as the context object the connection ends with the sheet, so the captured field
  // pointers are not used after it is gone. The screen is guarded apart, through `self`.
  connect(ok, &QPushButton::clicked, f, [=] {
    if (!self) return;
    const std::optional<double> lue = lecteurNombre::lire(moyenne->text());
    const double note = lue.value_or(0);
    // Tests whether a number was read, not its value: a typed 0 is a real score, while unreadable
    // text keeps the sheet open.
    if (!lue) {
      Avis::attention(QStringLiteral("Moyenne invalide."), 3000, f);
      return;
    }
    QString coach, iuCoach;
    if (choix) {
      if (choix->currentIndex() < 0) {
        Avis::attention(QStringLiteral("Veuillez choisir le coach."), 3000, f);
        return;
      }
      iuCoach = choix->currentData().toString();
      // The list holds only the coach's `iu` as data, so the name to store beside it is looked up
      // in `_coachs`.
      for (const Row& c : self->_coachs)
        if (enTexte::champ(c, "iu") == iuCoach) {
          coach = enTexte::champ(c, "nom");
          break;
        }
    } else {
      coach = tape->text().trimmed();
    }
    const QString obs = observation->toPlainText().trimmed();
    const QString jour = date->toString(formatsDate::kJourStocke);
    // Every field has been copied by now, since the sheet's widgets may go once it is accepted. It
    // closes before the write has finished, so a failure is reported on the screen's window and
    // the entry has to be typed again.
    f->accept();
    lancerTache(self->_saveTest(coach, jour, iuCoach, obs, note), testsNiveauSalleScreen::kTache);
  });
  clavier::premierFocus(f, moyenne);
  f->montrer();
  return f;
}

// The texts are taken by value because the sheet they came from is closed while the write is under
// way.
QCoro::Task<> TestsNiveauSalleScreen::_saveTest(QString coach, QString date, QString iuCoach,
                                                QString observation, double moyenne) {
  QPointer<TestsNiveauSalleScreen> self(this);
  try {
    co_await SalleDonnees(_c).ajouterTest(_abonne, coach, date, iuCoach, observation, moyenne);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Test enregistré ✔"), 3000, window());
  // Reads the tests again rather than appending the new one: a test entered with a past date then
  // takes its place in the order, and curve, progression and history agree.
  co_await _loadTests();
}
