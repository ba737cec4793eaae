#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/types.h"

class BoutonOccupe;
class ChampSuggestions;
class LocationBusDonnees;
class QDialog;
class QLabel;
class QLineEdit;

// One bus hire: the service rendered, the client firm, the bus, the amount and currency, the day and
// the time. Saving writes one unpaid hire line, on the device or through the bus-hire endpoint; the
// host (the bus-hire home's sheet) is told once it is stored.
class EntreeForm : public QWidget {
  Q_OBJECT
 public:
  // `modeDonnees`: the host's internet_only value ("oui": the endpoint at `chemin`).
  EntreeForm(std::function<void()> surEnregistre, QString modeDonnees, QString chemin,
             QWidget* parent = nullptr);
  ~EntreeForm() override;

  bool enregistrement() const { return _enregistrement; }
  QString iuClient() const { return _iuClient; }

  // The selectors and pickers (sheets "selecteurService", "selecteurBus", "selecteurDevise"; the date
  // and time dialogs); each completes when it closes.
  QCoro::Task<> choisirService();
  QCoro::Task<> choisirBus();
  QCoro::Task<> choisirDevise();
  QCoro::Task<> choisirDate();
  QCoro::Task<> choisirHeure();
  // The client name of a suggestion: its number is looked up and shown.
  QCoro::Task<> choisirClient(QString nom);
  QCoro::Task<> enregistrer();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QLineEdit* selecteur(const QString& nom, const QString& libelle, const QString& indice);
  QLineEdit* champ(const QString& nom, const QString& libelle, const QString& indice);
  // A sheet of cards (title, small line); gives the rank chosen, none when dismissed.
  QCoro::Task<std::optional<int>> feuille(QString nom, QString titre, QList<QPair<QString, QString>> cartes);
  // The rows of a picker; none once a failure (online only) or the empty list is said, or the form is gone.
  QCoro::Task<std::optional<Rows>> lignesChoix(QCoro::Task<Rows> lecture, QString echec, QString vide);
  bool verifier();
  void surTexteClient(const QString& texte);

  std::function<void()> _surEnregistre;
  std::unique_ptr<LocationBusDonnees> _donnees;
  QString _idm, _idSuc;
  Row _service, _bus;
  QString _iuClient;
  std::optional<QString> _nomChoisi;
  int _generationClient = 0;
  bool _enregistrement = false;
  bool _enLigne = false;
  QLineEdit* _champService = nullptr;
  QLineEdit* _champBus = nullptr;
  ChampSuggestions* _client = nullptr;
  QLineEdit* _champIu = nullptr;
  QLineEdit* _champDevise = nullptr;
  QLineEdit* _champMontant = nullptr;
  QLineEdit* _champDate = nullptr;
  QLineEdit* _champHeure = nullptr;
  BoutonOccupe* _bouton = nullptr;
  QWidget* _colonne = nullptr;
};
