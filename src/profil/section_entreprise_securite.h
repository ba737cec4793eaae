#pragma once

#include <QWidget>

class QLineEdit;

// The rows of "Entreprise et sécurité" (owner only), saved with the identity: the receipt credit
// line and the admin password of deletions. The values live in the screen, so a closed section
// still saves what was loaded.
class SectionEntrepriseSecurite : public QWidget {
  Q_OBJECT
 public:
  SectionEntrepriseSecurite(QString* meruva, QString* mdpAdmin, QWidget* parent = nullptr);
  bool valider();
  void setMdpAdmin(const QString& mdp);

 private:
  QLineEdit* _meruva;
  QLineEdit* _mdpAdmin;
};
