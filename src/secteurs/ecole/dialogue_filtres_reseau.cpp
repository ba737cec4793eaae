/*
 * Collects the filters of a class report and emits them as one signal, leaving the report itself
 * to whoever is connected. The constructor creates a different set of fields for each Rapport
 * value, and `_champs` maps their names to the edits. A click or key on a picked field goes
 * through eventFilter to choisir(), which gathers the entries and lets feuille() show them and
 * write back the chosen value. rechercher() reads the texts, checks them for the recovery report
 * only, emits and closes.
 */
#include "secteurs/ecole/dialogue_filtres_reseau.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/ecole/dialogue_apprenant_reseau.h"
#include "secteurs/ecole/feuille_reseau.h"
#include "secteurs/ecole/frais_eleve.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"

namespace dialogueFiltresReseau {
namespace {
// Each phrase is both the text shown and the value sent out as the criterion, so rewording one
// also changes what the receiver of the signal gets.
const QStringList& categories() {
  static const QStringList c{QStringLiteral("Ceux qui ont payé la totalité"),
                             QStringLiteral("Ceux qui n ont pas payé la totalité"),
                             QStringLiteral("Ceux qui n ont rien payé")};
  return c;
}
}  // namespace
}  // namespace dialogueFiltresReseau

// `_type`, `_ligneCritere` and `_ligneMinimum` are set for the recovery report only and stay null
// for the list, so code that uses them must first know which report it serves.
DialogueFiltresReseau::DialogueFiltresReseau(QWidget* registre, Rapport rapport)
    : QDialog(registre), _registre(registre), _rapport(rapport) {
  const bool liste = rapport == Rapport::Liste;
  setObjectName(liste ? QStringLiteral("dialogueListeReseau") : QStringLiteral("dialogueRecouvrementReseau"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setWindowTitle(liste ? QStringLiteral("Imprimer la liste des Apprenants")
                       : QStringLiteral("Imprimer la liste pour Recouvrer"));
  setMinimumWidth(440);
  auto* col = disposition::colonne(this, {20, 16, 20, 14});
  auto* titre = new QLabel(windowTitle(), this);
  titre->setProperty("role", "titre");
  col->addWidget(titre);
  auto* zone = defilement::zone(this);
  auto* corps = new QWidget(zone);
  // ajouter() puts its rows in `_colonne`, so this has to be set before the first field is added.
  _colonne = disposition::colonne(corps, {0, 0, 6, 0});
  if (!liste) {
    _colonne->addWidget(new QLabel(QStringLiteral("Type de recouvrement"), corps));
    _type = new QComboBox(corps);
    _type->setObjectName(QStringLiteral("typeRecouvrementReseau"));
    _type->addItem(QStringLiteral("Sur base de critères"), QStringLiteral("critere"));
    _type->addItem(QStringLiteral("Sur base de montant"), QStringLiteral("montant"));
    _colonne->addWidget(_type);
    _colonne->addSpacing(16);
    // Connected after the items are added: the first addItem moves the current index from -1 to 0,
    // and majCritere() would then look for fields that do not exist yet.
    connect(_type, &QComboBox::currentIndexChanged, this, [this] { majCritere(); });
  }
  ajouter(QStringLiteral("classe"), QStringLiteral("Classe"));
  ajouter(QStringLiteral("section"), QStringLiteral("Section"));
  ajouter(QStringLiteral("optiona"), QStringLiteral("Option"));
  if (liste) {
    ajouter(QStringLiteral("frais_oui"), QStringLiteral("Afficher les frais?"));
  } else {
    ajouter(QStringLiteral("critere"), QStringLiteral("Catégorie"));
    // The parent of the edit is the row made by ajouter(), so hiding it hides the label together
    // with the field.
    _ligneCritere = _champs.value(QStringLiteral("critere"))->parentWidget();
    QLineEdit* m = ajouter(QStringLiteral("minimum"), QStringLiteral("Montant minimum"), false);
    m->setPlaceholderText(QStringLiteral("Entrez le montant minimum"));
    m->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _ligneMinimum = m->parentWidget();
    ajouter(QStringLiteral("frais"), QStringLiteral("Frais"));
    ajouter(QStringLiteral("annee"), QStringLiteral("Année Scolaire"));
    // Sets the starting state by hand, since no index change has reached the slot: the category
    // row is shown and the minimum row hidden.
    majCritere();
  }
  _colonne->addStretch(1);
  zone->setWidget(corps);
  col->addWidget(zone, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  if (!liste) {
    auto* annuler =
        bouton::simple(QStringLiteral("ANNULER"), this, "lien", QStringLiteral("annulerFiltresReseau"));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    boutons->addWidget(annuler);
  }
  auto* rechercher = bouton::simple(QStringLiteral("RECHERCHER"), this, "primaire",
                                    QStringLiteral("rechercherFiltresReseau"));
  // QDialog would otherwise treat the button as a candidate for Return typed in a field.
  rechercher->setAutoDefault(false);
  connect(rechercher, &QPushButton::clicked, this, &DialogueFiltresReseau::rechercher);
  boutons->addWidget(rechercher);
  col->addLayout(boutons);
  clavier::retour(this);
  resize(480, liste ? 420 : 560);
}

// Adds a label and its edit as one row widget. With `choisi` the edit is read-only and filtered,
// so its value comes from a sheet; without it the user types. `nom` becomes the key in `_champs`
// and the name that choisir() branches on.
QLineEdit* DialogueFiltresReseau::ajouter(const QString& nom, const QString& libelle, bool choisi) {
  auto* ligne = new QWidget(_colonne->parentWidget());
  auto* l = disposition::colonne(ligne, {0, 0, 0, 4});
  l->addWidget(new QLabel(libelle, ligne));
  auto* e = new QLineEdit(ligne);
  e->setObjectName(QStringLiteral("filtre_") + nom);
  if (choisi) {
    e->setReadOnly(true);
    e->setPlaceholderText(QStringLiteral("Touchez pour choisir"));
    e->installEventFilter(this);
  }
  l->addWidget(e);
  _colonne->addWidget(ligne);
  _champs.insert(nom, e);
  return e;
}

// The fourth field follows the type; changing it starts that field afresh.
void DialogueFiltresReseau::majCritere() {
  // The item data is compared, not the label, so the labels can change freely.
  const bool montant = _type->currentData().toString() == QLatin1String("montant");
  // Both fields are emptied, including the one being hidden, so switching the type back does not
  // bring an old value with it.
  _champs.value(QStringLiteral("critere"))->clear();
  _champs.value(QStringLiteral("minimum"))->clear();
  _ligneCritere->setVisible(!montant);
  _ligneMinimum->setVisible(montant);
}

bool DialogueFiltresReseau::eventFilter(QObject* o, QEvent* e) {
  const bool clic = e->type() == QEvent::MouseButtonRelease;
  const bool touche = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space);
  const QString nom = _champs.key(qobject_cast<QLineEdit*>(o));
  // The field name doubles as the test: a widget that is not in `_champs` gives an empty name and
  // its event follows the normal path.
  if ((!clic && !touche) || nom.isEmpty()) return QDialog::eventFilter(o, e);
  choisir(nom);
  return true;
}

void DialogueFiltresReseau::message(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

// Shared sheet for the pickers. Each entry pairs the text shown with the value handed to `choix`,
// and the sheet is returned already open, so the result arrives later through the callback.
QDialog* DialogueFiltresReseau::feuille(const QString& nom, const QString& titre,
                                        const QList<QPair<QString, QString>>& entrees,
                                        std::function<void(const QString&)> choix) {
  QDialog* d = feuilleReseau::creer(this, nom, titre);
  auto* l = static_cast<QVBoxLayout*>(d->layout());
  auto* liste = new QListWidget(d);
  liste->setObjectName(nom + QStringLiteral("_liste"));
  for (const auto& [texte, valeur] : entrees) {
    auto* it = new QListWidgetItem(texte, liste);
    it->setData(Qt::UserRole, valeur);
    // The test is for a null string, not an empty one, which is why dividers are built with
    // QString().
    if (valeur.isNull()) it->setFlags(Qt::NoItemFlags);  // a divider
  }
  l->addWidget(liste);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "lien", nom + QStringLiteral("_annuler"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  l->addWidget(annuler, 0, Qt::AlignRight);
  // The callback is copied into the lambda because the sheet outlives this call. A divider is
  // ignored; otherwise the value is written before the sheet closes.
  const auto prendre = [d, choix](QListWidgetItem* it) {
    if (!(it->flags() & Qt::ItemIsEnabled)) return;
    choix(it->data(Qt::UserRole).toString());
    d->accept();
  };
  connect(liste, &QListWidget::itemClicked, d, prendre);
  connect(liste, &QListWidget::itemActivated, d, prendre);
  const QRect g = window()->geometry();
  // Two entries give 120 + 68 = 188. In a window 560 high the limit is 448, reached from ten
  // entries on, and the list then scrolls.
  const int h = std::min(int(g.height() * 0.8), 120 + 34 * int(entrees.size()));
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
  return d;
}

// `nom` must be a name given to ajouter(), since the field is written without a null check. Fixed
// choices return early; the others are read from the local tables and give null when nothing was
// read.
QDialog* DialogueFiltresReseau::choisir(const QString& nom) {
  QLineEdit* champ = _champs.value(nom);
  const auto ecrire = [this, champ, nom](const QString& v) {
    champ->setText(v);
    // The options listed depend on the section, so a new section drops the option chosen under the
    // previous one.
    if (nom == QLatin1String("section")) _champs.value(QStringLiteral("optiona"))->clear();
  };
  if (nom == QLatin1String("frais_oui"))
    return feuille(
        QStringLiteral("feuilleFraisOui"), QStringLiteral("Afficher les frais ?"),
        {{QStringLiteral("OUI"), QStringLiteral("OUI")}, {QStringLiteral("NON"), QStringLiteral("NON")}},
        ecrire);
  if (nom == QLatin1String("critere")) {
    QList<QPair<QString, QString>> e;
    for (const QString& c : dialogueFiltresReseau::categories()) e.append({c, c});
    return feuille(QStringLiteral("feuilleCategorie"), QStringLiteral("Quelle liste voulez-vous imprimer ?"),
                   e, ecrire);
  }
  // Declared outside the try block so that a failed read, which is only logged, ends in the same
  // message as an empty table.
  Rows lignes;
  const bool frais = nom == QLatin1String("frais");
  try {
    if (frais)
      lignes = DatabaseService::instance().rawQuery(
          QStringLiteral("SELECT * FROM fraisAutres WHERE idm = ? AND id_suc = ? AND status=0"),
          {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
           preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
    else
      lignes = DialogueApprenantReseau::lignesReference(
          nom == QLatin1String("annee") ? QStringLiteral("annee_entree") : nom,
          _champs.value(QStringLiteral("section"))->text());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Valeurs du filtre non chargées : ") + texteErreur(e);
  }
  if (lignes.isEmpty()) {
    static const QHash<QString, QString> vides{
        {QStringLiteral("annee"), QStringLiteral("Aucune année d'entrée disponible.")},
        {QStringLiteral("frais"), QStringLiteral("Aucun frais disponible.")},
        {QStringLiteral("optiona"), QStringLiteral("Aucune option disponible.")},
        {QStringLiteral("section"), QStringLiteral("Aucune section disponible.")},
        {QStringLiteral("classe"), QStringLiteral("Aucune classe disponible.")}};
    message(vides.value(nom));
    return nullptr;
  }
  QList<QPair<QString, QString>> entrees;
  QString titre;
  if (frais) {
    titre = QStringLiteral("Choisissez le libellé de Frais à recouvrer");
    // The school fee is not a row of fraisAutres, so it is added by hand with the code FRSC,
    // followed by a divider.
    entrees.append({QStringLiteral("Frais Scolaire :"), QStringLiteral("FRSC")});
    entrees.append({QStringLiteral("──────────"), QString()});
    const QString devise = preference::texte(QStringLiteral("devise"));
    for (const Row& r : lignes)
      entrees.append({fraisEleve::libelleChoix(r, devise), r.value(QStringLiteral("code")).toString()});
  } else if (nom == QLatin1String("annee")) {
    titre = QStringLiteral("Choisissez une année scolaire");
    // For a year the name is both the text shown and the value written, whereas classes, sections
    // and options write their code.
    for (const Row& r : lignes)
      entrees.append({r.value(QStringLiteral("nom")).toString(), r.value(QStringLiteral("nom")).toString()});
  } else {
    titre = nom == QLatin1String("classe")    ? QStringLiteral("Choisissez une classe")
            : nom == QLatin1String("section") ? QStringLiteral("Choisissez une section")
                                              : QStringLiteral("Choisissez une option");
    for (const Row& r : lignes)
      entrees.append({r.value(QStringLiteral("code")).toString() + QStringLiteral(" - ") +
                          r.value(QStringLiteral("nom")).toString(),
                      r.value(QStringLiteral("code")).toString()});
  }
  return feuille(QStringLiteral("feuille_") + nom, titre, entrees, ecrire);
}

// The list report goes out with whatever is filled in, empty filters included. The recovery report
// needs all its filters and keeps the dialog open with a message while one is missing.
void DialogueFiltresReseau::rechercher() {
  if (!_registre) return;
  const auto t = [this](const char* n) { return _champs.value(QString::fromLatin1(n))->text(); };
  if (_rapport == Rapport::Liste) {
    Q_EMIT listeDemandee(t("optiona"), t("section"), t("classe"), t("frais_oui"));
    accept();
    return;
  }
  const bool montant = _type->currentData().toString() == QLatin1String("montant");
  // Both types share one signal argument: a category phrase or the minimum exactly as typed. The
  // receiver gets text in either case.
  const QString critere = montant ? t("minimum") : t("critere");
  const bool ok =
      !t("optiona").isEmpty() && !t("section").isEmpty() && !t("classe").isEmpty() &&
      (montant ? !critere.isEmpty() && lecteurNombre::lire(critere).has_value() : !critere.isEmpty()) &&
      !t("frais").isEmpty() && !t("annee").isEmpty();
  if (!ok) {
    message(QStringLiteral("Veuillez renseigner tous les critères correctement!"));
    return;
  }
  // All six arguments are strings, so the compiler would not notice two of them swapped; their
  // order must match the signal's declaration.
  Q_EMIT recouvrementDemande(t("optiona"), t("section"), t("classe"), critere, t("frais"), t("annee"));
  accept();
}
