// The inpatient file's dialogs: care lines added, changed and deleted, the day's administration,
// the payment of the stay and the doctor of a prescription.
#include <QAbstractListModel>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "secteurs/hopital/traitement_patient.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/question_confirmation.h"
#include "ui/theme.h"

// The catalogue rows offered under the medicine field: the name, its price under it.
class ModeleSuggestions : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(_l.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= _l.size()) return {};
    if (role == Qt::DisplayRole)
      return _l[i.row()].produit + QLatin1Char('\n') + montants::formatMontantDocument(_l[i.row()].pv);
    if (role == Qt::AccessibleTextRole) return _l[i.row()].produit;
    return {};
  }
  void remplacer(QList<ProduitSoin> l) {
    // The whole list is swapped inside one reset, so attached views drop their current item and
    // selection and read the rows again.
    beginResetModel();
    _l = std::move(l);
    endResetModel();
  }
  const QList<ProduitSoin>& lignes() const { return _l; }

 private:
  QList<ProduitSoin> _l;
};

namespace traitementPatientDialogues {
namespace {
constexpr int kDuree = 4000;

// Line glyphs of the pickers' buttons, in a 24 box.
void dessinerHorloge(QPainter& p, const QSizeF& t, const QColor& c) {
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
  p.drawLine(QPointF(12, 12), QPointF(12, 7));
  p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
}

void calendrier(QPainter& p, const QSizeF& t, const QColor& c) {
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
  p.drawLine(QPointF(4, 10), QPointF(20, 10));
  p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
  p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
}

void personne(QPainter& p, const QSizeF& t, const QColor& c) {
  p.scale(t.width() / 24, t.height() / 24);
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
  // Qt counts arc angles in sixteenths of a degree: 180 * 16 is a half turn starting at the right,
  // which draws the upper half of the ellipse as shoulders.
  p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
}

QToolButton* boutonIcone(QWidget* parent, DessinIcone dessin, const QString& aide, const QString& nom) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setIcon(iconeTheme(std::move(dessin), [] { return theme::couleurs().lien; }));
  b->setIconSize(QSize(22, 22));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  b->setFocusPolicy(Qt::StrongFocus);
  b->setAutoRaise(true);
  b->setMinimumSize(40, 40);
  return b;
}

// A button at the field's right that opens its picker.
QToolButton* boutonChamp(QLineEdit* champ, DessinIcone dessin, const QString& aide, const QString& nom) {
  // Puts the field and its button into one row at the place the field had. The field must already
  // sit directly in its parent's QVBoxLayout, which is why champsSoin runs first: the layout and
  // the index are looked up from the field itself.
  QWidget* parent = champ->parentWidget();
  auto* ligne = new QHBoxLayout;
  auto* corps = qobject_cast<QVBoxLayout*>(parent->layout());
  // Read before the field is taken out; afterwards its position could no longer be found. With the
  // field at index 9, the new row goes in at 9 and what follows keeps its order.
  const int rang = corps->indexOf(champ);
  corps->removeWidget(champ);
  ligne->addWidget(champ, 1);
  QToolButton* b = traitementPatientDialogues::boutonIcone(parent, std::move(dessin), aide, nom);
  ligne->addWidget(b);
  corps->insertLayout(rang, ligne);
  return b;
}

// A list to pick from; a tap hands its index over and closes the dialog.
QDialog* listeChoix(QWidget* sur, const QString& nom, const QString& titre, const QStringList& entrees,
                    std::function<void(int)> choix) {
  auto* d = new QDialog(sur->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("choix"));
  liste->addItems(entrees);
  liste->setCurrentRow(0);
  l->addWidget(liste, 1);
  // The index is handed over before the dialog closes. It is the index and not the text, so
  // callers can map two equal entries to different records.
  auto activer = [d, choix](QListWidgetItem* it) {
    choix(it->listWidget()->row(it));
    d->accept();
  };
  QObject::connect(liste, &QListWidget::itemClicked, d, activer);
  QObject::connect(liste, &QListWidget::itemActivated, d, activer);
  // At most 420 by 520, less in a small window: one of 360 by 500 gives 360 wide and 500 * 9 / 10
  // = 450 high.
  d->resize(qMin(420, sur->window()->width()), qMin(520, sur->window()->height() * 9 / 10));
  dialogueHopital::ouvrir(d, titre);
  return d;
}

// Each chosen time goes on a line of its own.
QCoro::Task<> ajouterHeure(QPointer<QWidget> sur, QPointer<QPlainTextEdit> champ) {
  const std::optional<QTime> t =
      co_await dialogueHeure::choisir(sur, QStringLiteral("Heures"), horloge::maintenant().time());
  // No time means that none was chosen. The field is tested as well, since its dialog may have
  // been closed while the picker was open.
  if (!t || !champ) co_return;
  const QString h = t->toString(formatsDate::kHeure);
  const QString avant = champ->toPlainText();
  // An empty field takes the time alone, so the text does not begin with a blank line; otherwise
  // the time is added under the earlier ones, neither sorted nor compared with them.
  champ->setPlainText(avant.isEmpty() ? h : avant + QLatin1Char('\n') + h);
}

// Where the dialog's fields are, in their order; the edit dialog shows the date before the form.
struct ChampsSoin {
  QLineEdit *description = nullptr, *prix = nullptr, *quantite = nullptr, *jours = nullptr, *dosage = nullptr,
            *posologie = nullptr, *forme = nullptr, *date = nullptr, *infirmier = nullptr, *id = nullptr;
  QPlainTextEdit* heures = nullptr;
  QToolButton* horloge = nullptr;
  // Collects the fields' present texts, unparsed, in the order SaisieSoin takes them. The list is
  // positional and its entries are all strings, so two swapped entries would still compile and
  // store one field as another. The fields must still exist when it is called.
  SaisieSoin saisie() const {
    return {description->text(), prix->text(),          quantite->text(), jours->text(), dosage->text(),
            posologie->text(),   heures->toPlainText(), forme->text(),    date->text(),  infirmier->text(),
            id->text()};
  }
};

// Builds the form shared by the add and edit dialogs. The suggestion list, given only by the add
// dialog, goes right under the description. The fields start from the texts in s and no signal is
// connected here, so each dialog wires its own behaviour.
ChampsSoin champsSoin(QWidget* p, QVBoxLayout* corps, const SaisieSoin& s, bool edition,
                      QListView* suggestions) {
  ChampsSoin c;
  c.description = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Méicament ou libellé"),
                                                    QStringLiteral("description"), s.description);
  if (suggestions) corps->addWidget(suggestions);
  c.prix =
      dialogueHopital::champLibelleLong(p, corps, sejourHopital::kChampPrix, QStringLiteral("prix"), s.prix);
  c.quantite = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Quantité"),
                                                 QStringLiteral("quantite"), s.quantite);
  c.jours = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Nombre de jours"),
                                              QStringLiteral("jours"), s.jours);
  // The hint only shapes on-screen keyboards; it does not stop other characters, so the texts
  // still need checking when they are saved.
  for (QLineEdit* e : {c.prix, c.quantite, c.jours}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  c.dosage = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Dosage"), QStringLiteral("dosage"),
                                               s.dosage);
  c.posologie = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Posologie"),
                                                  QStringLiteral("posologie"), s.posologie);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Heures"), p));
  auto* ligne = new QHBoxLayout;
  c.heures = new QPlainTextEdit(s.heures, p);
  c.heures->setObjectName(QStringLiteral("heures"));
  c.heures->setAccessibleName(QStringLiteral("Heures"));
  c.heures->setTabChangesFocus(true);
  c.heures->setFixedHeight(QFontMetrics(c.heures->font()).lineSpacing() * 3 + 14);
  ligne->addWidget(c.heures, 1);
  c.horloge = traitementPatientDialogues::boutonIcone(p, dessinerHorloge, QStringLiteral("Ajouter une heure"),
                                                      QStringLiteral("ajouterHeure"));
  ligne->addWidget(c.horloge, 0, Qt::AlignTop);
  corps->addLayout(ligne);
  // The date field is created at one of two points instead of being moved afterwards, because Qt's
  // default tab order follows creation: keyboard and layout then agree.
  const auto date = [&] {
    c.date = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Date début"),
                                               QStringLiteral("dateDebut"), s.dateDebut, edition);
  };
  if (edition) date();
  c.forme = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Forme pharmaceutique"),
                                              QStringLiteral("forme"), s.forme, true);
  if (!edition) date();
  c.infirmier = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Infirmier"),
                                                  QStringLiteral("infirmier"), s.infirmier, edition);
  c.id = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("ID Infirmier"),
                                           QStringLiteral("idInfirmier"), s.idInfirmier);
  corps->addStretch(1);
  return c;
}

// Writes a treatment through `ecrire`, then reads the list again; a refusal is told over `fenetre`
// (marking the price that is no number) and the list read again unless fields were missing. Gives
// whether it was written.
bool ecrireSoin(QWidget* fenetre, const std::function<void()>& ecrire, QLineEdit* prix,
                const std::function<void()>& relire) {
  // ecrire does the whole write and reports failure by throwing. RefusHopital is caught first for
  // its message, which decides two things below; other exceptions are only reported, and the list
  // is left as it was.
  try {
    ecrire();
  } catch (const RefusHopital& e) {
    // Matched on the full wording: if the text thrown for missing fields changes, this test must
    // change with it, or the list is read again for that refusal too.
    if (e.message() != QLatin1String("Tous les champs sont requis!")) relire();
    // A refusal about the price starts with the field's label and " : ", which is how it is told
    // from the others and shown at the field as well as over the window.
    if (e.message().startsWith(sejourHopital::kChampPrix + QStringLiteral(" : ")))
      erreurChamp::montrer(prix, e.message());
    dialogueHopital::signalerEchec(fenetre, e);
    return false;
  } catch (const std::exception& e) {
    dialogueHopital::signalerEchec(fenetre, e);
    return false;
  }
  relire();
  return true;
}
// The stay's figures at the head of the paying and leaving dialogs: the patient, the days and the
// totals in `role` (after the start date when `avecDebut`), the balance in red.
void chiffres(QWidget* p, QVBoxLayout* corps, const QString& patient, const ChiffresSejour& c,
              const char* role, bool avecDebut) {
  const QString devise = c.deviseFirme;
  const auto ligne = [&](const QString& texte, const char* nom, const char* r) {
    auto* e = libelle::enveloppe(texte, p, r);
    e->setObjectName(QString::fromLatin1(nom));
    corps->addWidget(e);
  };
  ligne(QStringLiteral("Patient(e): ") + patient, "patient", "sous-titre");
  if (avecDebut) ligne(QStringLiteral("Date debut : ") + c.dateDebut, "dateDebut", role);
  ligne(QStringLiteral("Nombre de Jours : ") + QString::number(c.nbreJours), "jours", role);
  ligne(QStringLiteral("Total à payer : ") + montants::formatMontant(c.totalAPayer, devise), "totalAPayer",
        role);
  ligne(QStringLiteral("Total payé : ") + montants::formatMontant(c.totalPaye, devise), "totalPaye", role);
  ligne(QStringLiteral("Solde : ") + montants::formatMontant(c.solde, devise), "solde", "erreur");
}
}  // namespace
}  // namespace traitementPatientDialogues

// The model is made only when a search or the add dialog first needs it. Returning a reference
// calls for an object that lives on, hence the static empty list until then.
const QList<ProduitSoin>& Traitementpatient::suggestions() const {
  static const QList<ProduitSoin> vide;
  return _suggestions ? _suggestions->lignes() : vide;
}

// Searches the products for the text and puts them in the model shared by the add and edit
// dialogs, created here if need be. A failed search is logged and leaves the earlier suggestions.
// The visible list belongs to the add dialog, so its pointer is null when no such dialog exists.
void Traitementpatient::rechercherClients(const QString& texte) {
  if (!_suggestions) _suggestions = new ModeleSuggestions(this);
  try {
    _suggestions->remplacer(sejourHopital::rechercherProduits(texte));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur recherche produits : ") + texteErreur(e);
  }
  if (_listeSuggestions) _listeSuggestions->setVisible(_suggestions->rowCount() > 0);
}

void Traitementpatient::selectionnerClient(const ProduitSoin& produit) {
  // setText below fires textChanged, whose handler would search for the chosen name and bring the
  // suggestions back. The flag holds that search off until both fields are filled.
  _choixSuggestion = true;
  _ajout.description = produit.produit;
  _ajout.prix = montants::formatFr(produit.pv);
  if (_descriptionAjout) _descriptionAjout->setText(_ajout.description);
  if (_prixAjout) _prixAjout->setText(_ajout.prix);
  _choixSuggestion = false;
  // Emptied as well as hidden, because montrerFenetre shows the list at once if the model still
  // holds rows.
  if (_suggestions) _suggestions->remplacer({});
  if (_listeSuggestions) _listeSuggestions->hide();
}

// One picker serves both dialogs: it fills whichever form fields still exist when the choice is
// made. The picker hangs from the window, not the page, so the callback checks that the page is
// still there.
QDialog* Traitementpatient::_selectForme() {
  QPointer<Traitementpatient> self(this);
  return traitementPatientDialogues::listeChoix(
      this, QStringLiteral("selecteurForme"), QStringLiteral("Sélectionner une forme"),
      sejourHopital::formesPharmaceutiques(), [self](int i) {
        if (!self) return;
        const QString f = sejourHopital::formesPharmaceutiques().value(i);
        self->_ajout.forme = f;
        if (self->_formeAjout) self->_formeAjout->setText(f);
        if (self->_formeEdition) self->_formeEdition->setText(f);
      });
}

// One chosen row fills two fields, the nurse's name and the code that goes with it. Both pointers
// are guarded, since the calling dialog may close before the choice.
void Traitementpatient::choisirInfirmier(QPointer<QLineEdit> nom, QPointer<QLineEdit> id) {
  Rows r;
  try {
    r = sejourHopital::infirmiers();
  } catch (const std::exception& e) {
    dialogueHopital::signalerEchec(window(), e);
    return;
  }
  if (r.isEmpty()) {
    message(QStringLiteral("Aucun infirmier disponible."));
    return;
  }
  QStringList entrees;
  for (const Row& l : r)
    entrees << l.value(QStringLiteral("nom")).toString() + QStringLiteral(" - ") +
                   l.value(QStringLiteral("prenom")).toString();
  traitementPatientDialogues::listeChoix(
      this, QStringLiteral("selecteurInfirmier"), QStringLiteral("Choisissez l'infirmier"), entrees,
      [r, nom, id](int i) {
        // The rows were copied into the callback, so i means the same nurse as in the entries
        // shown even if the table changes meanwhile. The list reads "nom - prenom", while the
        // field gets "nom prenom".
        const Row& l = r.at(i);
        if (nom)
          nom->setText(l.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                       l.value(QStringLiteral("prenom")).toString());
        if (id) id->setText(l.value(QStringLiteral("iu")).toString());
      });
}

// Opens the add dialog on the draft in _ajout and updates that draft at each change, so text typed
// and not saved is there at the next opening. Saving runs in order: write and reload, success
// notice, sending, closing.
QDialog* Traitementpatient::montrerFenetre() {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(this, QStringLiteral("dialogueAjoutSoin"), QStringLiteral("Ajouter Traitement"),
                             &corps, &pied, {.hauteurMin = 280});
  QWidget* p = corps->parentWidget();
  if (!_suggestions) _suggestions = new ModeleSuggestions(this);
  auto* liste = new QListView(p);
  liste->setObjectName(QStringLiteral("suggestions"));
  liste->setModel(_suggestions);
  liste->setUniformItemSizes(true);
  liste->setFixedHeight(200);
  liste->setVisible(_suggestions->rowCount() > 0);
  _listeSuggestions = liste;
  const traitementPatientDialogues::ChampsSoin c =
      traitementPatientDialogues::champsSoin(p, corps, _ajout, false, liste);
  // Picking a product and choosing a form happen in other methods, which reach this dialog's
  // fields through these guarded pointers; they turn null when the dialog is destroyed.
  _descriptionAjout = c.description;
  _prixAjout = c.prix;
  _formeAjout = c.forme;
  // value() returns a copy, which matters because selectionnerClient empties the model while it
  // still holds the product by reference.
  connect(liste, &QListView::clicked, this,
          [this](const QModelIndex& i) { selectionnerClient(_suggestions->lignes().value(i.row())); });
  connect(liste, &QListView::activated, this,
          [this](const QModelIndex& i) { selectionnerClient(_suggestions->lignes().value(i.row())); });
  // The description does more than the other fields: each change also searches the products,
  // unless the text was set by picking a suggestion.
  connect(c.description, &QLineEdit::textChanged, this, [this](const QString& t) {
    _ajout.description = t;
    if (!_choixSuggestion) rechercherClients(t);
  });
  // One helper for the plain text fields: the member pointer says which part of the draft a field
  // writes to. The connections come after the fields were filled, so opening the dialog changes
  // nothing in the draft.
  const auto lier = [this](QLineEdit* e, QString SaisieSoin::*champ) {
    connect(e, &QLineEdit::textChanged, this, [this, champ](const QString& t) { _ajout.*champ = t; });
  };
  lier(c.prix, &SaisieSoin::prix);
  lier(c.quantite, &SaisieSoin::quantite);
  lier(c.jours, &SaisieSoin::jours);
  lier(c.dosage, &SaisieSoin::dosage);
  lier(c.posologie, &SaisieSoin::posologie);
  lier(c.forme, &SaisieSoin::forme);
  lier(c.date, &SaisieSoin::dateDebut);
  lier(c.infirmier, &SaisieSoin::infirmier);
  lier(c.id, &SaisieSoin::idInfirmier);
  QPlainTextEdit* heures = c.heures;
  connect(heures, &QPlainTextEdit::textChanged, this,
          [this, heures] { _ajout.heures = heures->toPlainText(); });
  connect(c.horloge, &QToolButton::clicked, this, [d, heures] {
    lancerTache(traitementPatientDialogues::ajouterHeure(d, heures), QStringLiteral("Heures"));
  });
  new ChampChoixHopital(
      c.forme, [this] { _selectForme(); }, true);
  QPointer<QLineEdit> date(c.date), infirmier(c.infirmier), id(c.id);
  connect(traitementPatientDialogues::boutonChamp(c.date, traitementPatientDialogues::calendrier,
                                                  QStringLiteral("Choisir la date"),
                                                  QStringLiteral("choisirDate")),
          &QToolButton::clicked, this, [d, date] {
            lancerTache(dialogueHopital::choisirDate(d, date, QStringLiteral("Date début")),
                        QStringLiteral("Date début"));
          });
  connect(traitementPatientDialogues::boutonChamp(c.infirmier, traitementPatientDialogues::personne,
                                                  QStringLiteral("Choisir l'infirmier"),
                                                  QStringLiteral("choisirInfirmier")),
          &QToolButton::clicked, this, [this, infirmier, id] { choisirInfirmier(infirmier, id); });

  auto* enregistrer = dialogueHopital::bouton(d, pied, QStringLiteral("Enregistrer"),
                                              QStringLiteral("enregistrer"), "succes");
  enregistrer->setDefault(true);
  QPointer<QDialog> pd(d);
  const traitementPatientDialogues::ChampsSoin champs = c;
  // validerEtEnvoyer
  connect(enregistrer, &QPushButton::clicked, d, [this, pd, champs] {
    // False means refused or failed, and already reported: the dialog stays open with its texts
    // for another try. The handler's context is the dialog, so it cannot run once the fields it
    // points to are gone.
    if (!traitementPatientDialogues::ecrireSoin(
            window(), [&] { sejourHopital::ajouterSoin(_lit, champs.saisie()); }, champs.prix,
            [this] { _loadSoins(); }))
      return;
    Avis::succes(QStringLiteral("✅ Traitement ajouté avec succès !"), traitementPatientDialogues::kDuree,
                 window());
    envoyer({&envoisHopital::kSoins});
    if (pd) pd->accept();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Ajouter Traitement"));
  c.description->setFocus();
  return d;
}

// Opens a stored care line for editing. Only its id goes into the save handler, because the row
// comes by reference and may be gone by the time the button is clicked.
QDialog* Traitementpatient::_showupdateConfirmationDialog(const Row& soin) {
  const auto t = [&soin](const char* col) { return soin.value(QString::fromLatin1(col)).toString(); };
  const qint64 idSoin = soin.value(QStringLiteral("id")).toLongLong();
  // Positional again, and several columns go under another name: "duree" fills jours, "frequence"
  // posologie, "medecin" infirmier and "idmedecin" idInfirmier. The price is formatted as text
  // because the form edits strings.
  SaisieSoin s{t("description"), montants::formatFr(lecteurNombre::champ(soin, "prix_unitaire")),
               t("quantite"),    t("duree"),
               t("dosage"),      t("frequence"),
               t("heures"),      t("forme_pharmac"),
               t("date_debut"),  t("medecin"),
               t("idmedecin")};
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(this, QStringLiteral("dialogueModifSoin"), QStringLiteral("Modifier Traitement"),
                             &corps, &pied, {.hauteurMin = 280});
  const traitementPatientDialogues::ChampsSoin c =
      traitementPatientDialogues::champsSoin(corps->parentWidget(), corps, s, true, nullptr);
  _formeEdition = c.forme;
  connect(c.description, &QLineEdit::textChanged, this, [this](const QString& x) { rechercherClients(x); });
  QPlainTextEdit* heures = c.heures;
  connect(c.horloge, &QToolButton::clicked, this, [d, heures] {
    lancerTache(traitementPatientDialogues::ajouterHeure(d, heures), QStringLiteral("Heures"));
  });
  new ChampChoixHopital(
      c.forme, [this] { _selectForme(); }, true);
  QPointer<QLineEdit> date(c.date), infirmier(c.infirmier), id(c.id);
  // The date and the nurse open their pickers from the field itself here, whereas the add dialog
  // puts a button beside each.
  new ChampChoixHopital(
      c.date,
      [d, date] {
        lancerTache(dialogueHopital::choisirDate(d, date, QStringLiteral("Date début")),
                    QStringLiteral("Date début"));
      },
      true);
  new ChampChoixHopital(
      c.infirmier, [this, infirmier, id] { choisirInfirmier(infirmier, id); }, true);
  auto* enregistrer = dialogueHopital::bouton(d, pied, QStringLiteral("Enregistrer"),
                                              QStringLiteral("enregistrer"), "succes");
  enregistrer->setDefault(true);
  QPointer<QDialog> pd(d);
  // validateAndSubmit10
  connect(enregistrer, &QPushButton::clicked, d, [this, pd, c, idSoin] {
    if (!traitementPatientDialogues::ecrireSoin(
            window(), [&] { sejourHopital::modifierSoin(idSoin, _lit, c.saisie()); }, c.prix,
            [this] { _loadSoins(); }))
      return;
    envoyer({&envoisHopital::kSoins});
    Avis::succes(QStringLiteral("✅ Modification réussie dans soins !"), traitementPatientDialogues::kDuree,
                 window());
    if (pd) pd->accept();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Modifier Traitement"));
  c.description->setFocus();
  return d;
}

// Takes the id and not the row, as the list may be read again while the question is on screen.
// Cancelling, or the page closing meanwhile, ends it without touching the line.
QCoro::Task<> Traitementpatient::_showDeleteConfirmationDialog(qint64 id) {
  QPointer<Traitementpatient> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Êtes-vous sûr de vouloir supprimer cet enregistrement ?"), QStringLiteral("Annuler"),
      QStringLiteral("Confirmer"));
  if (!oui || !self) co_return;
  self->_updateStatusToDeleted(id);
}

void Traitementpatient::_updateStatusToDeleted(qint64 id) {
  try {
    sejourHopital::supprimerSoin(id);
  } catch (const std::exception& e) {
    dialogueHopital::signalerEchec(window(), e);
    return;
  }
  // Reached only when the deletion succeeded, so a failure neither refreshes the list nor sends
  // anything.
  _loadSoins();
  envoyer({&envoisHopital::kSoins});
}

// Records one administration of a care line: it shows the charge, lets the amount be changed, asks
// how it is paid and hands everything to sejourHopital::administrer. The row's values are copied
// into s first, since the save handler runs later, when the referenced row may have gone.
QDialog* Traitementpatient::pointer(const Row& soin) {
  SoinAdministre s;
  s.id = soin.value(QStringLiteral("id")).toLongLong();
  s.description = soin.value(QStringLiteral("description")).toString();
  s.idPatient = soin.value(QStringLiteral("idpatient")).toString();
  s.patient = soin.value(QStringLiteral("patient")).toString();
  s.medecin = soin.value(QStringLiteral("medecin")).toString();
  s.prixUnitaire = soin.value(QStringLiteral("prix_unitaire")).toDouble();
  s.quantite = soin.value(QStringLiteral("quantite")).toInt();
  s.duree = soin.value(QStringLiteral("duree")).toInt();
  // This is only the proposed charge: it is shown and pre-fills the amount, but what administrer
  // receives is the text in that field at the click.
  const double frais = sejourHopital::fraisJournalier(s.prixUnitaire, s.quantite, s.duree);

  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialogueAdministration"),
                                      QStringLiteral("Traitement journalier"), &corps, &pied,
                                      {.hauteurMin = 280, .hauteurMax = 420});
  QWidget* p = corps->parentWidget();
  auto* titre = libelle::enveloppe(s.description, p, "sous-titre");
  titre->setObjectName(QStringLiteral("description"));
  corps->addWidget(titre);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Patient(e): ") + s.patient, p));
  auto* fraisL = libelle::enveloppe(QStringLiteral("Frais : ") + montants::formatMontantDocument(frais), p);
  fraisL->setObjectName(QStringLiteral("frais"));
  corps->addWidget(fraisL);
  QLineEdit* montant = dialogueHopital::champLibelleLong(
      p, corps, sejourHopital::kChampMontantSoin, QStringLiteral("montant"), montants::formatFr(frais));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Starts empty: there is no default way of paying, and an empty choice is passed on to
  // administrer as it is.
  QPointer<QLineEdit> paiement = dialogueHopital::champLibelleLong(
      p, corps, QStringLiteral("Paiement"), QStringLiteral("paiement"), QString(), true);
  corps->addStretch(1);
  new ChampChoixHopital(
      paiement,
      [d, paiement] {
        QVBoxLayout* c = nullptr;
        QDialog* f = feuillesClients::feuille(d, QStringLiteral("feuillePaiement"), &c);
        auto* t = libelle::enveloppe(QStringLiteral("Paiement"), f, "titre");
        c->addWidget(t);
        int n = 0;
        for (const QString& choix : {sejourHopital::kAjouterFacture, sejourHopital::kExterne}) {
          auto* b = bouton::simple(choix, f, "secondaire", QStringLiteral("choix") + QString::number(n++));
          QObject::connect(b, &QPushButton::clicked, f, [f, paiement, choix] {
            // The button's text is the choice itself: administrer receives it and the success
            // notice compares it with kExterne, so both sides must keep using these constants.
            if (paiement) paiement->setText(choix);
            f->accept();
          });
          c->addWidget(b);
        }
        feuillesClients::montrer(f, d);
      },
      true);
  auto* enregistrer =
      dialogueHopital::annulerEt(d, pied, QStringLiteral("Enregistrer"), QStringLiteral("enregistrer"));
  QPointer<QDialog> pd(d);
  const QString sejour = _lit.iuHospital;
  connect(enregistrer, &QPushButton::clicked, d, [this, pd, s, sejour, montant, paiement] {
    const QString choix = paiement ? paiement->text() : QString();
    try {
      sejourHopital::administrer(s, sejour, choix, montant->text());
    } catch (const RefusHopital& e) {
      // Only a refusal about the amount marks the field; it is recognised by the label and " : "
      // at the head of the message. After a refusal the dialog stays open and the list is not read
      // again.
      if (e.message().startsWith(sejourHopital::kChampMontantSoin + QStringLiteral(" : ")))
        erreurChamp::montrer(montant, e.message());
      dialogueHopital::signalerEchec(window(), e);
      return;
    } catch (const std::exception& e) {
      dialogueHopital::signalerEchec(window(), e);
      _loadSoins();
      return;
    }
    envoyer({&envoisHopital::kFactures, &envoisHopital::kSoins, &envoisHopital::kPatients});
    Avis::succes(choix == sejourHopital::kExterne
                     ? QStringLiteral("✅ Enregistré avec succès (paiement externe)")
                     : QStringLiteral("✅ Enregistré avec succès (paiement ajouté à la facture)"),
                 traitementPatientDialogues::kDuree, window());
    if (pd) pd->accept();
    _loadSoins();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Traitement journalier"));
  montant->setFocus();
  return d;
}

QDialog* Traitementpatient::_openPayer() {
  infoPatient();
  // The figures are computed first, then copied, so the head of the dialog and the proposed amount
  // come from the same reading even if _chiffres changes before the dialog is complete.
  const ChiffresSejour c = _chiffres;
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(this, QStringLiteral("dialoguePayer"), QStringLiteral("Payer les Frais "),
                             &corps, &pied, {.hauteurMin = 280, .hauteurMax = 460});
  QWidget* p = corps->parentWidget();
  traitementPatientDialogues::chiffres(p, corps, _lit.nomPatient, c, nullptr, false);
  // The whole balance is proposed: with 150 owed, the field opens on 150, selected, so the user
  // can validate at once or type another amount over it.
  QLineEdit* montant = dialogueHopital::champLibelleLong(
      p, corps, QStringLiteral("Montant"), QStringLiteral("montant"), montants::formatFr(c.solde));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  corps->addStretch(1);
  auto* valider = dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  QPointer<QDialog> pd(d);
  connect(valider, &QPushButton::clicked, d, [this, pd, montant] {
    double m = 0;
    try {
      m = sejourHopital::lireMontantPaiement(montant->text());
    } catch (const std::exception& e) {
      erreurChamp::montrer(montant, texteErreur(e));
      dialogueHopital::signalerEchec(window(), e);
      return;
    }
    // A QCoro task runs as soon as it is called, up to its first wait, so the payment is tried
    // before accept closes the dialog. It receives the number, not the field, and needs nothing of
    // the dialog afterwards.
    lancerTache(_openSalesPaiement(m), QStringLiteral("Paiement hospitalisation"));
    if (pd) pd->accept();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Payer les Frais"));
  montant->setFocus();
  montant->selectAll();
  return d;
}

QCoro::Task<> Traitementpatient::_openSalesPaiement(double montant) {
  try {
    // The order matters: the payment is written first, and only then come the sound, the sending,
    // the new figures and the invoice, which is thus built after the payment. A failure leaves
    // before any of them.
    sejourHopital::payer(_lit, montant);
  } catch (const std::exception& e) {
    dialogueHopital::signalerEchec(window(), e);
    co_return;
  }
  jouerSonClic();
  envoyer({&envoisHopital::kPatients});
  infoPatient();
  co_await _openSalesReportFacture();
}

// Chooses the doctor of a prescription, then starts its printing. The doctor's code sits in a
// hidden field beside the visible name, and it is the code that the document is built from.
QDialog* Traitementpatient::_selectDateRangeRDV() {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialogueMedecin"),
                                      QStringLiteral("Sélectionnez un médecin"), &corps, &pied,
                                      {.hauteurMin = 280, .hauteurMax = 300});
  QWidget* p = corps->parentWidget();
  QPointer<QLineEdit> medecin = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("Médecin"),
                                                                  QStringLiteral("medecin"), {}, true);
  QPointer<QLineEdit> id = dialogueHopital::champLibelleLong(p, corps, QStringLiteral("ID Médecin"),
                                                             QStringLiteral("idMedecin"), {}, true);
  // The doctor's code stays with the form: the user knows doctors by name.
  corps->itemAt(corps->count() - 2)->widget()->hide();
  id->hide();
  // Added only now: count() - 2 above finds the label of the ID field because that field is the
  // column's last item, and a stretch put in earlier would shift the count by one.
  corps->addStretch(1);
  new ChampChoixHopital(
      medecin,
      [d, medecin, id] {
        patientsHopital::choisirMedecin(d, QStringLiteral("Choisissez un médecin"), QStringLiteral(" "),
                                        [medecin, id](const QString& nom, const QString& iu) {
                                          if (medecin) medecin->setText(nom);
                                          if (id) id->setText(iu);
                                        });
      },
      true);
  auto* valider = dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  QPointer<QDialog> pd(d);
  connect(valider, &QPushButton::clicked, d, [this, pd, id] {
    // Testing the code is enough, as the picker fills it together with the name.
    if (!id || id->text().isEmpty()) {
      message(QStringLiteral("Veuillez remplir tous les champs."));
      return;
    }
    // text() goes by value into the coroutine's own parameter, so closing the dialog on the next
    // line does not affect it.
    lancerTache(_openSalesReportRDV(id->text()), QStringLiteral("Ordonnance"));
    if (pd) pd->accept();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Ordonnance"));
  return d;
}

// Shows the stay's figures and what is still owed, then runs the discharge after a second
// question. The figures on show date from the opening of the dialog and are not passed to sortir.
QDialog* Traitementpatient::_openSortie() {
  infoPatient();
  const ChiffresSejour c = _chiffres;
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialogueSortie"),
                                      QStringLiteral("Marquer la Sortie du Patient"), &corps, &pied,
                                      {.hauteurMin = 280, .hauteurMax = 460});
  QWidget* p = corps->parentWidget();
  traitementPatientDialogues::chiffres(p, corps, _lit.nomPatient, c, "discret", true);
  // The consultations still owed leave with the patient: the figure to collect is the whole of it.
  if (const DuSortie du = _du; montants::centimes(du.consultations) > 0) {
    // Reached only when the consultations owe more than zero cents; otherwise the stay's balance
    // above is the last figure shown.
    const QString devise = c.deviseFirme;
    for (const auto& [texte, nom] :
         {std::pair{QStringLiteral("Consultations non soldées : ") +
                        montants::formatMontant(du.consultations, devise),
                    "consultationsDues"},
          std::pair{QStringLiteral("Reste à payer : ") + montants::formatMontant(du.total, devise),
                    "resteSortie"}}) {
      auto* e = libelle::enveloppe(texte, p, "erreur");
      e->setObjectName(QString::fromLatin1(nom));
      corps->addWidget(e);
    }
  }
  corps->addStretch(1);
  auto* valider = dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  QPointer<QDialog> pd(d);
  QPointer<Traitementpatient> self(this);
  connect(valider, &QPushButton::clicked, d, [self, pd] {
    lancerTache(
        [](QPointer<Traitementpatient> ecran, QPointer<QDialog> dlg) -> QCoro::Task<> {
          // The coroutine lambda has no captures: page and dialog are parameters, which it keeps
          // for itself after the click handler has returned.
          if (!ecran || !dlg) co_return;
          const bool oui = co_await questionConfirmation::demander(
              dlg, QStringLiteral("confirmationSortie"), QStringLiteral("Confirmation"),
              QStringLiteral("Vous êtes sûr de vouloir marquer la sortie  du (de la) Patient (e) ") +
                  ecran->_lit.nomPatient + QStringLiteral(" ?"),
              QStringLiteral("Annuler"), QStringLiteral("Confirmer"));
          // Both are needed after the wait: the page for the bed and the notices, the dialog to be
          // closed. If either has gone, the discharge is not carried out.
          if (!oui || !ecran || !dlg) co_return;
          SortieEnregistree r;
          try {
            // The time is taken at the confirmation, not when the dialog was opened. If sortir
            // throws, the dialog stays open, nothing is sent and no voucher is printed.
            r = sortieHopital::sortir(ecran->_lit, horloge::maintenant());
          } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("Erreur lors de la sortie : ") + texteErreur(e);
            Avis::erreur(QStringLiteral("Erreur lors de la sortie : ") + texteErreur(e),
                         traitementPatientDialogues::kDuree, ecran->window());
            co_return;
          }
          // The bed is free now: this file takes no more care.
          ecran->_ajouter->setEnabled(false);
          ecran->_ajouter->setToolTip(sejourHopital::kSortieFaite);
          // The discharge archives care lines and bills, detaches the patient and adds a balance
          // row, so several kinds are sent and not the care lines alone.
          ecran->envoyer({&envoisHopital::kSoins, &envoisHopital::kAdmissions, &envoisHopital::kPatients,
                          &envoisHopital::kFactures, &envoisHopital::kLitiges});
          // r.iu names the balance row just written, from which the voucher is found. Printing is
          // started, not awaited, so the dialog closes without waiting for it to finish.
          lancerTache(ecran->_openBonsdeSortie(ecran->_lit.iuHospital, r.iu),
                      QStringLiteral("Bon de Sortie"));
          dlg->accept();
        }(self, pd),
        QStringLiteral("Sortie"));
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Marquer la Sortie"));
  return d;
}
