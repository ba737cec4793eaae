/*
 * Shows the asset register as a searchable list of cards, with a form to add an asset and a
 * confirmed deletion. A read fills the full list, the filtered list and the total together; the
 * search then narrows the filtered list alone, and montrer() rebuilds the cards from it. Adding
 * and deleting write to the table and read it again, so the lists are not edited by hand. The
 * database and the dialogs are awaited in coroutines, which check through QPointer that the page
 * or field still exists before they touch it.
 */
#include "depenses/immobilisation_page.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;

namespace {
// Draws the calendar in code on a 20 by 20 pixmap: the sheet spans x 3 to 17 and y 4.5 to 17, a
// rule at y 8.5 sets off its heading, and two strokes at x 7 and 13 cross its top edge as rings.
// The colour is read from the theme at this moment, so an icon already made keeps the one it was
// drawn with.
QIcon iconeCalendrierImmoP() {
  QPixmap image(20, 20);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::texteDiscret(), 1.6));
  p.drawRoundedRect(QRectF(3, 4.5, 14, 12.5), 2, 2);
  p.drawLine(QPointF(3, 8.5), QPointF(17, 8.5));
  p.drawLine(QPointF(7, 2.5), QPointF(7, 6));
  p.drawLine(QPointF(13, 2.5), QPointF(13, 6));
  p.end();
  return QIcon(image);
}

// The category field is read-only: a click, Space or Enter opens the picker instead.
class OuvreurCategorieImmoP : public QObject {
 public:
  OuvreurCategorieImmoP(QObject* parent, std::function<void()> ouvrir)
      : QObject(parent), _ouvrir(std::move(ouvrir)) {}

 protected:
  // Returning true keeps the event from the field itself; what is not handled here goes on to it,
  // so Tab still moves the focus.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      _ouvrir();
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Space || k == Qt::Key_Down) {
        _ouvrir();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> _ouvrir;
};

// These texts do three jobs: label of the menu entry, object name of its action, and key tested in
// the click handler. A new wording must stay in step with the comparison for the report and with
// the "Importer" prefix that picks the tab.
constexpr const char* kMenuImmoP[] = {"Importer les dépenses", "Exporter les dépenses",
                                      "Rapport des Dépenses"};
}  // namespace

ImmobilisationPage::ImmobilisationPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImmobilisationPage"));
  QToolButton* bouton = nullptr;
  QVBoxLayout* racine = edc::entete(this, QStringLiteral("Immobilisations"), &_sousTitre, &bouton,
                                    QStringLiteral("menuImmobilisations"));
  _sousTitre->setText(QStringLiteral("Total: ") + montants::formatFr(0));
  _sousTitre->show();
  QMenu* menu = bouton->menu();
  for (const char* e : kMenuImmoP) {
    const QString texte = QString::fromUtf8(e);
    QAction* a = menu->addAction(texte);
    a->setObjectName(texte);
    connect(a, &QAction::triggered, this, [this, texte] {
      auto* n = Navigateur::de(this);
      if (!n) return;
      if (texte == QStringLiteral("Rapport des Dépenses")) {
        const auto& p = PreferencesStore::instance();
        n->push(QStringLiteral("RapportDepenses"),
                {{QStringLiteral("idSuc"), p.texte(QStringLiteral("idsuc"))},
                 {QStringLiteral("nomSuc"), preference::nomSuccursale()}});
      } else {
        // "Importer les dépenses" gives 1 and "Exporter les dépenses" gives 0; a further entry
        // that is neither import nor report would also open tab 0.
        const int onglet = texte.startsWith(QLatin1String("Importer")) ? 1 : 0;
        n->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
      }
    });
  }

  QVBoxLayout* col = edc::corps(racine, 12);
  QWidget* corps = col->parentWidget();
  _recherche = edc::champRecherche(corps);
  _recherche->addAction(planche::loupeDiscrete(), QLineEdit::LeadingPosition);
  connect(_recherche, &QLineEdit::textChanged, this, &ImmobilisationPage::_filterImmobilisations);
  col->addWidget(_recherche);

  col->addWidget(edc::listeDefilante(corps, QStringLiteral("listeImmobilisations"), {0, 0, 0, 72}, &_liste),
                 1);
  _vide = libelle::simple(QStringLiteral("Aucune immobilisation"), corps, "discret");
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setAlignment(Qt::AlignCenter);
  _vide->hide();
  col->addWidget(_vide);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter Immobilisation"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showImmobilisationForm(); });

  edc::raccourcis(this, _recherche, _ajouter);
  // Comes last because a task runs at once up to its first real suspension, and the read it leads
  // to uses the subtitle, the list, the empty notice and the add button.
  lancerTache(demarrer(), QStringLiteral("Immobilisations"));
}

QStringList ImmobilisationPage::entreesMenu() const {
  QStringList l;
  for (const char* e : kMenuImmoP) l << QString::fromUtf8(e);
  return l;
}

// The add button is a child of the page but sits in no layout, so nothing else moves it when the
// size changes. It overlaps the list, which is why montrer() also raises it.
void ImmobilisationPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  edc::placerFlottants(this, _ajouter);
}

QCoro::Task<> ImmobilisationPage::demarrer() {
  QPointer<ImmobilisationPage> self(this);
  // The page can be closed while the database opens; the guard then ends the task before a member
  // is used.
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  _loadImmobilisations();
}

void ImmobilisationPage::_loadImmobilisations() {
  // Rows go into a local list first, so an exception leaves the lists, the total and the cards in
  // agreement with one another.
  QList<Immobilisation> tous;
  try {
    tous = immobilisations::lire();
  } catch (const std::exception&) {
    return;  // a failed read leaves the register as shown
  }
  _immobilisations = tous;
  _filtrees = tous;
  _total = immobilisations::total(tous);
  // Set before montrer(), which shows the empty notice only once a read has succeeded; until then
  // an empty list just means that nothing is known yet.
  _charge = true;
  _sousTitre->setText(QStringLiteral("Total: ") + montants::formatFr(_total));
  montrer();
  // Sent last, so a listener finds the lists, the total and the cards already up to date.
  Q_EMIT lu();
}

// Starts from the full list and not from the last result, so erasing a letter of the query brings
// assets back. The total in the subtitle is left alone: it stands for the whole register, whatever
// the search.
void ImmobilisationPage::_filterImmobilisations() {
  _filtrees = immobilisations::filtrer(_immobilisations, _recherche->text());
  montrer();
}

void ImmobilisationPage::montrer() {
  edc::viderListe(_liste);
  for (const Immobilisation& i : _filtrees) _liste->addWidget(_buildImmobilisationCard(i));
  // Takes up the spare height after the last card, so a short list stays at the top instead of
  // spreading out.
  _liste->addStretch();
  _vide->setVisible(_charge && _filtrees.isEmpty());
  _ajouter->raise();
}

QWidget* ImmobilisationPage::_buildImmobilisationCard(const Immobilisation& i) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteImmobilisation"));
  c->setProperty("idImmobilisation", i.id);
  auto* h = disposition::ligne(c, {14, 10, 8, 10});
  auto* textes = disposition::colonne(2);
  auto* nom = libelle::simple(i.nomBien, c);
  nom->setObjectName(QStringLiteral("nomBien"));
  QFont f = nom->font();
  f.setBold(true);
  f.setPointSizeF(12);
  nom->setFont(f);
  nom->setWordWrap(true);
  textes->addWidget(nom);
  textes->addWidget(libelle::simple(QStringLiteral("Catégorie: ") + i.categorie, c, "discret"));
  textes->addWidget(
      libelle::simple(QStringLiteral("Date d'acquisition: ") + i.dateAcquisition, c, "discret"));
  textes->addWidget(libelle::simple(
      QStringLiteral("Amortissement Annuel: ") + montants::formatFr(i.amortissementAnnuel), c, "discret"));
  // calculValeurComptable() gives 0 for an asset it cannot compute, which would read as fully
  // depreciated; the dash tells the two apart.
  auto* valeur = libelle::simple(
      QStringLiteral("Valeur Comptable: ") +
          (i.calculable() ? montants::formatFr(i.calculValeurComptable()) : QStringLiteral("—")),
      c, "accent");
  valeur->setObjectName(QStringLiteral("valeurComptable"));
  textes->addWidget(valeur);
  h->addLayout(textes, 1);
  auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), c,
                              QStringLiteral("supprimer"), "icone");
  suppr->setAccessibleName(QStringLiteral("Supprimer"));
  h->addWidget(suppr, 0, Qt::AlignTop);
  // Copied because the click comes after this call has returned, when the asset behind the
  // reference may have been replaced by a new read.
  const qint64 id = i.id;
  connect(suppr, &QToolButton::clicked, this, [this, id] {
    lancerTache(demanderConfirmationSuppression(id), QStringLiteral("Immobilisations"));
  });
  return c;
}

// Builds the form and returns at once: open() does not wait for an answer, and the work is done in
// the handlers connected here. The dialog deletes itself on closing, so a caller must not use the
// pointer after that.
QDialog* ImmobilisationPage::_showImmobilisationForm() {
  QVBoxLayout* champs = nullptr;
  QHBoxLayout* boutons = nullptr;
  QDialog* d = edc::dialogue(this, "formImmobilisation", QStringLiteral("Ajouter Immobilisation"), 420,
                             &champs, &boutons);
  d->setAttribute(Qt::WA_DeleteOnClose);
  const auto champ = [champs](const QString& libelle, const char* nom) {
    return edc::champ(champs, libelle, nom);
  };
  QLineEdit* nom = champ(QStringLiteral("Nom Bien"), "nomBien");
  QLineEdit* categorie = champ(QStringLiteral("Catégorie"), "categorie");
  categorie->setReadOnly(true);
  categorie->setPlaceholderText(QStringLiteral("Sélectionnez une catégorie"));
  // The filter is a child of the field and is destroyed with it. Read-only bars typing but not
  // setText(), so the picker can still fill the field.
  categorie->installEventFilter(new OuvreurCategorieImmoP(categorie, [this, categorie] {
    lancerTache(_showCategoryDialog(categorie), QStringLiteral("Immobilisations"));
  }));
  QLineEdit* date = champ(QStringLiteral("Date Acquisition"), "dateAcquisition");
  date->setPlaceholderText(QStringLiteral("aaaa-mm-jj"));
  auto* calendrier = new QAction(iconeCalendrierImmoP(), QStringLiteral("Choisir la date"), date);
  calendrier->setObjectName(QStringLiteral("calendrier"));
  calendrier->setToolTip(QStringLiteral("Choisir la date"));
  date->addAction(calendrier, QLineEdit::TrailingPosition);
  QPointer<QLineEdit> dateP(date);
  connect(calendrier, &QAction::triggered, date, [d, dateP] {
    // The picker opens on the typed date when it can be read and on today otherwise: "2024-02-30"
    // is no real day, so it gives today. Today is also the upper limit, in line with calculable(),
    // which wants a date not after today.
    const QDate aujourdhui = horloge::maintenant().date();
    const QDate lue = QDate::fromString(dateP->text().trimmed(), formatsDate::kJourStocke);
    // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would be lost with the temporary lambda once the
    // task is suspended.
    lancerTache(
        [](QWidget* parent, QPointer<QLineEdit> cible, QDate initiale, QDate max) -> QCoro::Task<> {
          const auto choisie = co_await dialogueDate::choisir(parent, QStringLiteral("Date Acquisition"),
                                                              initiale, QDate(1900, 1, 1), max);
          if (choisie && cible) cible->setText(choisie->toString(formatsDate::kJourStocke));
        }(d, dateP, lue.isValid() ? lue : aujourdhui, aujourdhui),
        QStringLiteral("Immobilisations"));
  });
  QLineEdit* valeur = champ(QStringLiteral("Valeur Acquisition"), "valeurAcquisition");
  valeur->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QLineEdit* duree = champ(QStringLiteral("Durée Amortissement (années)"), "dureeAmortissement");
  duree->setInputMethodHints(Qt::ImhDigitsOnly);
  champs->addStretch();
  // Room for every field and a message under each; smaller windows scroll.
  d->findChild<QScrollArea*>()->setMinimumHeight(
      qMin(champs->parentWidget()->sizeHint().height() + 4 * 22, 480));

  auto* annuler = edc::bouton(boutons, QStringLiteral("Annuler"), "annuler", "discret");
  auto* ok = edc::bouton(boutons, QStringLiteral("Ajouter"), "ok", "primaire");
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, d, [this, d, nom, categorie, date, valeur, duree] {
    const immobilisations::Saisie s = immobilisations::lireSaisie(
        nom->text(), categorie->text(), date->text(), valeur->text(), duree->text());
    // Old messages go first, so a field corrected since the last attempt loses its own even when
    // another is still refused. The category has no error key, hence its absence from this list.
    for (QLineEdit* e : {nom, date, valeur, duree}) erreurChamp::effacer(e);
    if (!s.erreurs.isEmpty()) {
      // The keys must match those lireSaisie() puts in erreurs: an unknown one would give a null
      // field below.
      const QHash<QString, QLineEdit*> parNom{{QStringLiteral("nom"), nom},
                                              {QStringLiteral("date"), date},
                                              {QStringLiteral("valeur"), valeur},
                                              {QStringLiteral("duree"), duree}};
      for (const auto& [cle, message] : s.erreurs) erreurChamp::montrer(parNom.value(cle), message);
      parNom.value(s.erreurs.first().first)->setFocus();
      return;
    }
    // Closing here does not destroy the form under the running handler: WA_DeleteOnClose leaves
    // the deletion to the event loop, and s already holds the values read from the fields.
    d->accept();
    try {
      immobilisations::enregistrer(s);
    } catch (const std::exception&) {
      return;  // no message of its own: the register shows what is stored
    }
    _loadImmobilisations();
  });
  clavier::premierFocus(d, nom);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
  return d;
}

// The answer is an index, so the list is held in a local for the whole wait and the same one turns
// the index back into text.
QCoro::Task<> ImmobilisationPage::_showCategoryDialog(QLineEdit* champ) {
  QPointer<QLineEdit> cible(champ);
  const QStringList liste = immobilisations::categories();
  const auto choix = co_await ed::choisir(champ->window(), QStringLiteral("choixCategorie"),
                                          QStringLiteral("Sélectionnez une catégorie"), liste);
  if (choix && cible) cible->setText(liste.at(*choix));
}

// Only the id crosses the wait, not the card, which a new read may have removed in the meantime.
QCoro::Task<> ImmobilisationPage::demanderConfirmationSuppression(qint64 id) {
  QPointer<ImmobilisationPage> self(this);
  const bool oui =
      co_await ed::confirmer(this, QStringLiteral("Confirmer"),
                             QStringLiteral("Êtes-vous sûr de vouloir supprimer cette immobilisation ?"),
                             QStringLiteral("Supprimer"), true);
  if (!self || !oui) co_return;
  try {
    immobilisations::supprimer(id);
  } catch (const std::exception&) {
    co_return;
  }
  // Reads the table again rather than dropping one card, so the total and the empty notice follow
  // too.
  _loadImmobilisations();
}
