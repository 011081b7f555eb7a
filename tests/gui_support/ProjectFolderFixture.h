// The application with a loopback UDP peer, its project in a temporary
// folder of its own, so that the files the elements write there can be read
// back.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/uFileLoader.h"
#include "gui_support/ElementPortFixture.h"

namespace qx::test {

class ProjectFolderFixture : public ElementPortFixture {
 protected:
  void SetUp() override {
    ElementPortFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    FileLoad->ProjectPath = dir.path().toStdString() + "/";
  }
  // A file of the project folder, byte for byte.
  std::string FileText(const std::string& name = "record.dat") const {
    std::ifstream f(dir.path().toStdString() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  QTemporaryDir dir;
};

}  // namespace qx::test
