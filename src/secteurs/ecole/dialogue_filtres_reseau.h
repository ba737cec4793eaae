#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The filters of the local-network register's two class reports, read from the post's own database:
// the pupil list ("Imprimer la liste des Apprenants": class, section, option, fees or not) and the
// recovery report ("Imprimer la liste pour Recouvrer": by category or minimum, fee, school year).
class DialogueFiltresReseau : public QDialog {
  Q_OBJECT
 public:
  enum class Rapport { Liste, Recouvrement };
  DialogueFiltresReseau(QWidget* registre, Rapport rapport);

  QLineEdit* champ(const QString& nom) const { return _champs.value(nom); }
  QComboBox* type() const { return _type; }
  // A field's picker; null when it had nothing to offer (its message shown).
  QDialog* choisir(const QString& nom);
  void rechercher();

 Q_SIGNALS:
  // Rechercher with filters the report can use; the dialog then closes.
  void listeDemandee(QString option, QString section, QString classe, QString frais);
  void recouvrementDemande(QString option, QString section, QString classe, QString critere, QString frais,
                           QString annee);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit* ajouter(const QString& nom, const QString& libelle, bool choisi = true);
  void majCritere();
  QDialog* feuille(const QString& nom, const QString& titre, const QList<QPair<QString, QString>>& entrees,
                   std::function<void(const QString&)> choix);
  void message(const QString& texte);

  QPointer<QWidget> _registre;
  Rapport _rapport;
  QHash<QString, QLineEdit*> _champs;
  QComboBox* _type = nullptr;
  QVBoxLayout* _colonne = nullptr;
  QWidget* _ligneCritere = nullptr;
  QWidget* _ligneMinimum = nullptr;
};
