#!/usr/bin/env node
// tavri-lint under Node: the program built for Node (lib/node), on the real
// file system, with this command's arguments, standard streams and exit
// status.
'use strict';
require('../lib/node/tavri-lint.cjs');
