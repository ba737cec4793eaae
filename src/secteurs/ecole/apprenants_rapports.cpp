// The register's two printable lists: their filter dialogs and the way from the rows to the PDF.
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annee_scolaire.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/voile.h"

namespace apprenantsRapports {
namespace {
// The dialog belongs to the top-level window, not to the screen, so it can outlive the screen that
// opened it. It deletes itself on close, so no caller frees it or keeps its pointer past that
// point. Callers add their own widgets below the title through the layout installed here.
QDialog* dialogueFiltres(QWidget* ecran, const QString& nom, const QString& titre) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {20, 16, 20, 16});
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  t->setWordWrap(true);
  l->addWidget(t);
  return d;
}

// An empty code means no filter, which this report prints as "Toutes". Any other code goes through
// nomDeCode and falls back to the code itself when it has no name.
QString nomOuToutes(const Rows& refs, const QString& code) {
  return code.isEmpty() ? QStringLiteral("Toutes") : blocsPdfEcole::nomDeCode(refs, code);
}
}  // namespace
}  // namespace apprenantsRapports

// What a report's filter dialog has chosen so far.
struct ChoixFiltresApprenants {
  // The order matters: the dialogs fill this struct by position from selectionChangee, which sends
  // section, option, class. The report methods take the same three strings in other orders, and
  // since all are QString, a swap would still compile.
  QString section, option, classe;
};

// Sort key for the new enrolments. A row built only from an enrolment has no "nom", so its
// "nom_complet" is used: an empty "nom" with "ABC Def" gives "abc def".
QString ApprenantsScreen::_nomTri(const Row& ligne) {
  const QString nom = enTexte::champ(ligne, "nom");
  return (nom.isEmpty() ? enTexte::champ(ligne, "nom_complet") : nom).toLower();
}

// open() does not block, so the dialog is returned while still on screen. The report starts later,
// from the button's click.
QDialog* ApprenantsScreen::showListeDialog() {
  QDialog* d = apprenantsRapports::dialogueFiltres(
      this, QStringLiteral("dialogueListe"),
      QStringLiteral("Imprimer la liste des ") + TermesSecteur::etudiants());
  // Shared by both lambdas, which run after this function has returned. If the selector never
  // emits, the three codes stay empty and nothing is filtered.
  auto choix = std::make_shared<ChoixFiltresApprenants>();
  auto* sel = new SectionOptionClasseSelector(true, {}, {}, {}, d);
  sel->setObjectName(QStringLiteral("selecteurListe"));
  connect(sel, &SectionOptionClasseSelector::selectionChangee, d,
          [choix](const QString& s, const QString& o, const QString& c) {
            *choix = {s, o, c};
          });
  d->layout()->addWidget(sel);
  auto* rechercher =
      bouton::simple(QStringLiteral("RECHERCHER"), d, "primaire", QStringLiteral("rechercher"));
  // The window owns the dialog, so the screen may be gone by the time the button is clicked. The
  // pointer then reads null and no report is started.
  QPointer<ApprenantsScreen> self(this);
  connect(rechercher, &QPushButton::clicked, d, [self, d, choix] {
    d->accept();
    if (self)
      lancerTache(self->_openListeReport(choix->option, choix->section, choix->classe),
                  QStringLiteral("Liste des apprenants"));
  });
  d->layout()->addWidget(rechercher);
  poserVoile(d);
  d->open();
  return d;
}

// The codes are taken by value because the coroutine goes on after its caller has returned, and
// references could dangle across the first co_await. Each exit after the waiting dialog opens has
// to close it, on failure as on success.
QCoro::Task<> ApprenantsScreen::_openListeReport(QString option, QString section, QString classe) {
  QPointer<ApprenantsScreen> self(this);
  QPointer<QDialog> chargement = pageEcole::attenteDocument(this, true);
  QByteArray pdf;
  try {
    _ecole.refresh();
    blocsPdfEcole::EnteteListe e;
    e.annee = anneeScolaire::courante();
    const Rows classes = co_await _ecole.getClasses();
    const Rows options = co_await _ecole.getOptions();
    const Rows sections = co_await _ecole.getSections();
    // Unlike the new enrolments report, this one has no "Toutes": without a filter the empty code
    // itself normally comes back, and the header line stays blank.
    e.classeNom = blocsPdfEcole::nomDeCode(classes, classe);
    e.optionNom = blocsPdfEcole::nomDeCode(options, option);
    e.sectionNom = blocsPdfEcole::nomDeCode(sections, section);
    const Rows eleves = co_await _ecole.getApprenants(classe, option, section);
    pdf = co_await blocsPdfEcole::listeApprenantsPdfHorsFil(eleves, e);
  } catch (const std::exception& err) {
    if (chargement) chargement->accept();
    if (self) BarreMessage::montrer(self, QStringLiteral("Erreur : ") + texteErreur(err));
    co_return;
  }
  if (chargement) chargement->accept();
  if (self) co_await _showPdfOptions(pdf, QStringLiteral("liste_apprenants"));
}

// The years must be read before the dialog can be built, so this one is a coroutine. It ends once
// the dialog is open, and whatever the click needs is captured by value or owned by the dialog.
QCoro::Task<> ApprenantsScreen::showNouveauxInscritsDialog() {
  QPointer<ApprenantsScreen> self(this);
  const QString annee = anneeScolaire::courante();
  _ecole.refresh();
  Rows annees;
  try {
    annees = co_await _ecole.getAnnees();
  } catch (const std::exception& e) {
    if (self) BarreMessage::montrer(self, QStringLiteral("Erreur : ") + texteErreur(e));
    co_return;
  }
  // Everything below uses this as a live widget, so the check has to come straight after the wait.
  if (!self) co_return;
  if (annees.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Aucune ") + TermesSecteur::anneeScolaire().toLower() +
                                    QStringLiteral(" enregistrée."));
    co_return;
  }
  // Preselects the year whose name equals the current one, or else the first in the list. The
  // comparison is on the name, but the code is what is kept, since the combo box stores codes as
  // item data.
  QString choisie = enTexte::champ(annees.first(), "code");
  for (const Row& a : annees)
    if (enTexte::champ(a, "nom") == annee) {
      choisie = enTexte::champ(a, "code");
      break;
    }
  QDialog* d = apprenantsRapports::dialogueFiltres(this, QStringLiteral("dialogueNouveauxInscrits"),
                                                   QStringLiteral("Liste des nouveaux inscrits"));
  auto* libelle = new QLabel(QStringLiteral("📅 ") + TermesSecteur::anneeScolaire(), d);
  d->layout()->addWidget(libelle);
  auto* listeAnnees = new QComboBox(d);
  listeAnnees->setObjectName(QStringLiteral("anneeNouveaux"));
  for (const Row& a : annees) {
    const QString nom = enTexte::champ(a, "nom");
    listeAnnees->addItem(nom.isEmpty() ? enTexte::champ(a, "code") : nom, enTexte::champ(a, "code"));
  }
  // findData gives -1 when nothing matches; clamping to 0 keeps a year selected, so the click
  // handler has one to read.
  listeAnnees->setCurrentIndex(std::max(0, listeAnnees->findData(choisie)));
  d->layout()->addWidget(listeAnnees);
  auto choix = std::make_shared<ChoixFiltresApprenants>();
  auto* sel = new SectionOptionClasseSelector(true, {}, {}, {}, d);
  sel->setObjectName(QStringLiteral("selecteurNouveaux"));
  connect(sel, &SectionOptionClasseSelector::selectionChangee, d,
          [choix](const QString& s, const QString& o, const QString& c) {
            *choix = {s, o, c};
          });
  d->layout()->addWidget(sel);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("ANNULER"), d, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* rechercher =
      bouton::simple(QStringLiteral("RECHERCHER"), d, "primaire", QStringLiteral("rechercher"));
  connect(rechercher, &QPushButton::clicked, d, [self, d, choix, listeAnnees, annees] {
    // The report needs both forms of the year: enrolments are filtered by its name, while a
    // pupil's entry year may hold either. A year without a name uses its code for both.
    const QString code = listeAnnees->currentData().toString();
    QString nom = code;
    for (const Row& a : annees)
      if (enTexte::champ(a, "code") == code && !enTexte::champ(a, "nom").isEmpty()) {
        nom = enTexte::champ(a, "nom");
        break;
      }
    d->accept();
    if (self)
      lancerTache(self->_openNouveauxInscritsReport(code, nom, choix->classe, choix->option, choix->section),
                  QStringLiteral("Nouveaux inscrits"));
  });
  boutons->addWidget(annuler);
  boutons->addWidget(rechercher);
  // QLayout has no addLayout, hence the cast. It holds only as long as dialogueFiltres gives the
  // dialog a QVBoxLayout.
  static_cast<QVBoxLayout*>(d->layout())->addLayout(boutons);
  poserVoile(d);
  d->open();
}

// Enrolments marked "nouveau" are the first source. Only when the filter finds none of them does
// the report fall back on pupils whose entry year is the chosen one. The two sources are never
// mixed in one list.
QCoro::Task<> ApprenantsScreen::_openNouveauxInscritsReport(QString anneeCode, QString anneeNom,
                                                            QString classe, QString option, QString section) {
  QPointer<ApprenantsScreen> self(this);
  QPointer<QDialog> chargement = pageEcole::attenteDocument(this, true);
  QByteArray pdf;
  try {
    _ecole.refresh();
    _inscriptions.refresh();
    const Rows classes = co_await _ecole.getClasses();
    blocsPdfEcole::EnteteListe e;
    e.annee = anneeNom;
    e.classeNom = apprenantsRapports::nomOuToutes(classes, classe);
    const Rows options = co_await _ecole.getOptions();
    const Rows sections = co_await _ecole.getSections();
    e.optionNom = apprenantsRapports::nomOuToutes(options, option);
    e.sectionNom = apprenantsRapports::nomOuToutes(sections, section);
    InscriptionEcoleService::Filtre f;
    f.annee = anneeNom;
    f.classe = classe;
    f.section = section;
    f.optiona = option;
    Rows nouvelles;
    const Rows inscrites = co_await _inscriptions.getInscriptions(f);
    for (const Row& i : inscrites)
      if (enTexte::champ(i, "type_inscription") == QLatin1String("nouveau")) nouvelles.append(i);
    // In the fallback the pupils themselves must match the filter. Otherwise all pupils are
    // loaded, because the enrolments are already filtered and a pupil's own record may now show
    // another class.
    Rows eleves;
    if (nouvelles.isEmpty())
      eleves = co_await _ecole.getApprenants(classe, option, section);
    else
      eleves = co_await _ecole.getApprenants();
    Rows lignes;
    if (!nouvelles.isEmpty()) {
      // Indexed by code, so each enrolment finds its pupil without a scan of the whole list. If
      // two pupils share a code, the later one wins.
      QHash<QString, Row> parCode;
      for (const Row& a : eleves) parCode.insert(enTexte::champ(a, "code"), a);
      for (const Row& i : nouvelles) {
        // An unknown matricule gives an empty row, so the enrolment is still listed with its own
        // fields. For a known pupil, class, section, option and full name come from the enrolment:
        // one now in "3A" but enrolled in "2B" prints as "2B".
        Row r = parCode.value(enTexte::champ(i, "matricule"));
        r.insert(QStringLiteral("code"), i.value(QStringLiteral("matricule")));
        for (const char* c : {"classe", "section", "optiona", "nom_complet"})
          r.insert(QString::fromLatin1(c), i.value(QString::fromLatin1(c)));
        // The sex replaces the pupil's only when the enrolment has one, since a blank would drop
        // the pupil from the boys and girls counts.
        if (!enTexte::champ(i, "sexe").isEmpty())
          r.insert(QStringLiteral("sexe"), i.value(QStringLiteral("sexe")));
        lignes.append(r);
      }
    } else {
      for (const Row& a : eleves) {
        const QString entree = enTexte::champ(a, "annee_entree").trimmed();
        // The entry year may be stored as code or name, so either matches. The empty test comes
        // first so that a pupil without an entry year cannot match an empty code.
        if (!entree.isEmpty() && (entree == anneeCode || entree == anneeNom)) lignes.append(a);
      }
    }
    // Character codes after lower-casing, as the list has always been ordered.
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const Row& a, const Row& b) { return _nomTri(a) < _nomTri(b); });
    // No PDF is made for an empty list. This return skips the common ending, so it closes the
    // waiting dialog itself.
    if (lignes.isEmpty()) {
      if (chargement) chargement->accept();
      if (self)
        BarreMessage::montrer(self, QStringLiteral("Aucun nouvel inscrit pour ") + anneeNom +
                                        QStringLiteral(" avec ce filtre."));
      co_return;
    }
    pdf = co_await blocsPdfEcole::nouveauxInscritsPdfHorsFil(lignes, classes, e);
  } catch (const std::exception& err) {
    if (chargement) chargement->accept();
    if (self) BarreMessage::montrer(self, QStringLiteral("Erreur : ") + texteErreur(err));
    co_return;
  }
  if (chargement) chargement->accept();
  if (self) co_await _showPdfOptions(pdf, QStringLiteral("nouveaux_inscrits"));
}

// Keeps the bytes and the name in the screen, then writes the working copy that the options dialog
// is given. An empty path means the write failed, and nothing is offered.
QCoro::Task<> ApprenantsScreen::_showPdfOptions(QByteArray pdf, QString baseName) {
  _dernierPdf = pdf;
  _dernierPdfNom = baseName;
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, baseName);
  if (copie.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : le document n'a pas pu être écrit."));
    co_return;
  }
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, baseName);
}
